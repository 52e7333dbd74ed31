#include "hosts/qt/score_submission.h"

#include "hosts/qt/score_answers.h"
#include "hosts/qt/score_requests.h"

QtScoreSubmission::QtScoreSubmission(QObject* parent, QNetworkAccessManager* manager, QUrl base,
                                     QString name, QByteArray recording, const QtScoreTimes& times,
                                     Done done)
    : QObject(parent), manager_(manager), base_(std::move(base)), name_(std::move(name)),
      recording_(std::move(recording)), times_(times), done_(std::move(done))
{
    next_.setSingleShot(true);
    connect(&next_, &QTimer::timeout, this, [this] { Ask(); });
}

QtScoreSubmission::~QtScoreSubmission()
{
    QtScoreAbandon(reply_);
}

void QtScoreSubmission::Start()
{
    // Every byte but the unreserved ones escaped: '+', '&' and '%' in a name
    // arrive as themselves.
    const QString query =
        QStringLiteral("name=") + QString::fromLatin1(QUrl::toPercentEncoding(name_));
    reply_ = QtScoreRequest(
        manager_, base_, QStringLiteral("/api/runs"), query, true, recording_, times_.submitMs,
        [this](const QtScoreAnswer& answer) {
            reply_ = nullptr;
            if (answer.status != 0)
                delivered_ = true;
            recording_.clear();
            // Stored, and refused by the replay's reader.
            if (answer.status == 400 && answer.body.contains(QLatin1String("id"))) {
                Finish(QStringLiteral("%1's game was refused: %2")
                           .arg(name_, QtServerReason(answer.bytes)),
                       true);
                return;
            }
            if (!answer.ok) {
                Finish(QStringLiteral("%1's game was not submitted: %2").arg(name_, answer.failure),
                       true);
                return;
            }
            runId_ = answer.body.value(QLatin1String("id")).toInteger();
            Verdict(answer.body);
        });
}

void QtScoreSubmission::Verdict(const QJsonObject& run)
{
    if (run.value(QLatin1String("state")).toString() != QLatin1String("queued")) {
        const bool verified =
            run.value(QLatin1String("state")).toString() == QLatin1String("verified");
        Finish(QtRunVerdictText(run, name_), !verified);
        return;
    }
    if (polls_ >= times_.pollsMost) {
        Finish(QStringLiteral("%1's game is submitted and still waits for its verdict; the "
                              "board will show it")
                   .arg(name_),
               false);
        return;
    }
    next_.start(times_.pollPeriodMs);
}

void QtScoreSubmission::Ask()
{
    ++polls_;
    reply_ =
        QtScoreRequest(manager_, base_, QStringLiteral("/api/runs/%1").arg(runId_), QString(),
                       false, QByteArray(), times_.pollMs, [this](const QtScoreAnswer& answer) {
                           reply_ = nullptr;
                           if (!answer.ok) {
                               Finish(QStringLiteral("%1's game is submitted, but its "
                                                     "verdict did not come: %2")
                                          .arg(name_, answer.failure),
                                      true);
                               return;
                           }
                           Verdict(answer.body);
                       });
}

void QtScoreSubmission::Finish(const QString& text, bool failed)
{
    if (finished_)
        return;
    finished_ = true;
    done_(text, failed);
}
