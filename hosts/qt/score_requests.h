// One request to the score server at a time, on the window thread through
// Qt Network: a time limit on each, answers of a bounded size, no redirects.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

// What came back: a JSON object with a 2xx status, or a failure put into
// words for the player.
struct QtScoreAnswer {
    bool ok = false;
    int status = 0; // 0: no answer at all
    QJsonObject body;
    QByteArray bytes; // the body as it came
    QString failure;  // when not ok
};

using QtScoreAnswered = std::function<void(const QtScoreAnswer&)>;

// Sends a request to `base` + `path` (`query` percent-encoded already) and
// calls `answered` once, on the window thread, unless the reply is abandoned
// first. A POST with an empty `body` sends an empty one.
QNetworkReply* QtScoreRequest(QNetworkAccessManager* manager, const QUrl& base, const QString& path,
                              const QString& query, bool post, const QByteArray& body,
                              int timeoutMs, QtScoreAnswered answered);
// Ends a request of QtScoreRequest's without calling its `answered`: for an
// answer that is no longer wanted, and before what `answered` uses goes.
void QtScoreAbandon(QNetworkReply* reply);
