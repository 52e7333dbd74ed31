// The score server's answers put into words for the player: a run's verdict,
// an error's reason, a request that failed on the way.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QString>

// A run as GET /api/runs/ID gives it, not queued any more: what became of
// the game submitted under `name`.
QString QtRunVerdictText(const QJsonObject& run, const QString& name);
// The reason of the server's error body ({"error": {"reason", "line"}}),
// "line N: " before it when the recording's reader gave one; empty when the
// body is not such an answer.
QString QtServerReason(const QByteArray& body);
// A request that got no usable answer: the status and the server's reason,
// or what went wrong on the way (`timeoutMs`: the request's time limit, which
// ends it as an abort does).
QString QtRequestFailure(QNetworkReply::NetworkError error, const QString& errorText, int status,
                         const QByteArray& body, int timeoutMs);
