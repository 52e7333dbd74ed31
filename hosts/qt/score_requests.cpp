#include "hosts/qt/score_requests.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

#include "hosts/qt/score_answers.h"

namespace {

// Far more than any answer of the server's (a run is a few hundred bytes).
constexpr qint64 LARGEST_ANSWER = 1 << 20;
constexpr const char* ABANDONED = "vorlaxAbandoned";

} // namespace

QNetworkReply* QtScoreRequest(QNetworkAccessManager* manager, const QUrl& base, const QString& path,
                              const QString& query, bool post, const QByteArray& body,
                              int timeoutMs, QtScoreAnswered answered)
{
    QUrl url = base;
    url.setPath(base.path() + path);
    if (!query.isEmpty())
        url.setQuery(query, QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("vorlax"));
    QNetworkReply* reply = nullptr;
    if (post) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("text/plain; charset=utf-8"));
        reply = manager->post(request, body);
    } else {
        reply = manager->get(request);
    }
    auto tooLarge = std::make_shared<bool>(false);
    // The whole request's time, not an idle time that every byte renews: a
    // server that trickles its answer is cut off too.
    QTimer::singleShot(timeoutMs, reply, [reply] { reply->abort(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, tooLarge](qint64 received, qint64) {
                         if (received > LARGEST_ANSWER && !*tooLarge) {
                             *tooLarge = true;
                             reply->abort();
                         }
                     });
    QObject::connect(
        reply, &QNetworkReply::finished, reply,
        [reply, tooLarge, timeoutMs, answered = std::move(answered)] {
            reply->deleteLater();
            if (reply->property(ABANDONED).toBool())
                return;
            QtScoreAnswer answer;
            answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (!*tooLarge)
                answer.bytes = reply->readAll();
            const QJsonDocument json = QJsonDocument::fromJson(answer.bytes);
            answer.body = json.object();
            answer.ok =
                !*tooLarge && answer.status >= 200 && answer.status < 300 && json.isObject();
            if (*tooLarge)
                answer.failure = QStringLiteral("the server's answer is too large");
            else if (!answer.ok && answer.status >= 200 && answer.status < 300)
                answer.failure = QStringLiteral("the server's answer is not JSON");
            else if (!answer.ok)
                answer.failure = QtRequestFailure(reply->error(), reply->errorString(),
                                                  answer.status, answer.bytes, timeoutMs);
            answered(answer);
        });
    return reply;
}

void QtScoreAbandon(QNetworkReply* reply)
{
    if (reply == nullptr)
        return;
    reply->setProperty(ABANDONED, true);
    reply->abort();
}
