#include "hosts/qt/score_server_address.h"

bool QtScoreServerAddress(const QString& text, QUrl* base, QString* error)
{
    const auto fail = [&](const QString& why) {
        *error = QStringLiteral("The score server's address \"%1\" %2.").arg(text, why);
        return false;
    };
    if (text.isEmpty())
        return fail(QStringLiteral("is empty"));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return fail(QStringLiteral("is not an address of the form http://HOST[:PORT]"));
    if (url.scheme() == QLatin1String("https"))
        return fail(QStringLiteral("is https: the game speaks plain http only (a TLS proxy "
                                   "in front of the server can take https)"));
    if (url.scheme() != QLatin1String("http"))
        return fail(QStringLiteral("is not http: the game speaks plain http only"));
    if (url.host().isEmpty())
        return fail(QStringLiteral("names no host"));
    // QUrl takes a port of 0..65535 and refuses others; 0 names none.
    if (url.port() == 0)
        return fail(QStringLiteral("has port 0"));
    if (!url.userInfo().isEmpty())
        return fail(QStringLiteral("holds a user name or password, which the server never asks "
                                   "for"));
    if (url.hasQuery() || url.hasFragment())
        return fail(QStringLiteral("has a query or a fragment"));
    QUrl chosen = url.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
    if (chosen.path() == QLatin1String("/"))
        chosen.setPath(QString());
    *base = chosen;
    error->clear();
    return true;
}

QString QtScoreServerName(const QUrl& base)
{
    const QString host = base.host().contains(u':') ? u'[' + base.host() + u']' : base.host();
    return QStringLiteral("%1:%2").arg(host).arg(base.port(80));
}
