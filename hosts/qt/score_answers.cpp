#include "hosts/qt/score_answers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace {

QString Number(const QJsonValue& value)
{
    return QString::number(value.toInteger());
}

} // namespace

QString QtRunVerdictText(const QJsonObject& run, const QString& name)
{
    const QString state = run.value(QLatin1String("state")).toString();
    const QString game = QStringLiteral("%1's game").arg(name);
    if (state == QLatin1String("verified")) {
        QString text = QStringLiteral("%1 verified: %2 points, level %3")
                           .arg(game, Number(run.value(QLatin1String("score"))),
                                Number(run.value(QLatin1String("level"))));
        if (run.value(QLatin1String("board")).toString() == QLatin1String("live"))
            return text + QStringLiteral(", on the live board");
        const QString reason = run.value(QLatin1String("offline_reason")).toString();
        return text + (reason.isEmpty() ? QStringLiteral(", shown offline")
                                        : QStringLiteral(", shown offline (%1)").arg(reason));
    }
    if (state == QLatin1String("diverged")) {
        const QJsonObject differs = run.value(QLatin1String("differs")).toObject();
        QStringList parts;
        for (const QJsonValue part : differs.value(QLatin1String("parts")).toArray())
            parts << part.toString();
        QString where =
            QStringLiteral("at tick %1").arg(Number(differs.value(QLatin1String("tick"))));
        if (!parts.isEmpty())
            where += QStringLiteral(": ") + parts.join(QStringLiteral(", "));
        const QString reason = differs.value(QLatin1String("reason")).toString();
        if (!reason.isEmpty())
            where += QStringLiteral(" (%1)").arg(reason);
        return QStringLiteral("%1 does not replay on the server: it differs %2").arg(game, where);
    }
    if (state == QLatin1String("refused")) {
        const QJsonObject error = run.value(QLatin1String("error")).toObject();
        return QStringLiteral("%1 was refused: line %2: %3")
            .arg(game, Number(error.value(QLatin1String("line"))),
                 error.value(QLatin1String("reason")).toString());
    }
    return QStringLiteral("%1: the server says \"%2\"").arg(game, state);
}

QString QtServerReason(const QByteArray& body)
{
    const QJsonObject error =
        QJsonDocument::fromJson(body).object().value(QLatin1String("error")).toObject();
    const QString reason = error.value(QLatin1String("reason")).toString();
    if (reason.isEmpty())
        return QString();
    if (error.contains(QLatin1String("line")))
        return QStringLiteral("line %1: %2")
            .arg(Number(error.value(QLatin1String("line"))), reason);
    return reason;
}

QString QtRequestFailure(QNetworkReply::NetworkError error, const QString& errorText, int status,
                         const QByteArray& body, int timeoutMs)
{
    if (status != 0) {
        const QString reason = QtServerReason(body);
        return reason.isEmpty()
                   ? QStringLiteral("the server answered %1").arg(status)
                   : QStringLiteral("the server answered %1: %2").arg(status).arg(reason);
    }
    // The time limit ends a request with an abort; other aborts are not told.
    if (error == QNetworkReply::OperationCanceledError)
        return QStringLiteral("no answer within %1 s").arg(timeoutMs / 1000);
    return errorText;
}
