// One finished game sent to the score server: POST /api/runs?name=NAME with
// the recording, then GET /api/runs/ID about once a second until the
// verdict, a bounded number of times.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

struct QtScoreTimes {
    int sessionMs = 10000; // each request's time limit
    int submitMs = 30000;
    int pollMs = 10000;
    int pollPeriodMs = 1000; // between the questions after the verdict
    int pollsMost = 60;
    int noticeInPlayMs = 8000; // a notice that comes during a game goes after this
};

class QtScoreSubmission : public QObject {
public:
    // `done` is called once, on the window thread, with what became of the
    // game, a sentence for the player; `failed` when it did not get there.
    using Done = std::function<void(const QString& text, bool failed)>;
    QtScoreSubmission(QObject* parent, QNetworkAccessManager* manager, QUrl base, QString name,
                      QByteArray recording, const QtScoreTimes& times, Done done);
    ~QtScoreSubmission() override;

    void Start();
    // The server has the game (or said why not): only the verdict is awaited.
    bool Delivered() const { return delivered_; }
    long long RunId() const { return runId_; }

private:
    void Ask();
    void Verdict(const QJsonObject& run);
    void Finish(const QString& text, bool failed);

    QNetworkAccessManager* manager_;
    QUrl base_;
    QString name_;
    QByteArray recording_;
    QtScoreTimes times_;
    Done done_;
    QPointer<QNetworkReply> reply_;
    QTimer next_;
    long long runId_ = 0;
    int polls_ = 0;
    bool delivered_ = false;
    bool finished_ = false;
};
