// The score server's client (`vorlax --scores URL`): a session asked for at
// each game's beginning and noted in the recording when it comes; at each
// game over the player's name asked for once a run, the recording submitted
// and its verdict shown. All on the window thread, through Qt Network; a
// failure is said once and the game goes on.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <cstddef>

#include "hosts/qt/score_name_dialog.h"
#include "hosts/qt/score_submission.h"
#include "platform/host.h"

class QtScoreClient : public QObject {
public:
    // An invalid `base` talks to no server. `problem`, when not empty, is
    // said at the first game (a stored address that is not used).
    QtScoreClient(const QUrl& base, const QString& problem);
    ~QtScoreClient() override;

    void GameBegins(HostWindow window);
    void GameOver(HostWindow window, const QByteArray& recording);
    void SetTimes(const QtScoreTimes& times) { times_ = times; }

    // What the player was told, in order (each also on standard error and
    // over the picture).
    const QStringList& Told() const { return told_; }
    QString PlayerName() const { return name_; }
    QString NotedSession() const { return noted_; }
    int SessionsAsked() const { return sessionsAsked_; }
    bool SessionPending() const { return session_ != nullptr; }
    QtScoreNameDialog* NameDialog() const { return dialog_; }
    int Submitting() const; // submissions still under way

private:
    void AskName();
    void SubmitWaiting();
    void Tell(const QString& text);
    void ShowNotice(const QString& text);

    QUrl base_;
    QString problem_;
    QtScoreTimes times_;
    QNetworkAccessManager* manager_;
    HostWindow window_ = nullptr;
    bool playing_ = false;
    QPointer<QNetworkReply> session_;
    int sessionsAsked_ = 0;
    QString noted_;
    bool sessionFailureTold_ = false;
    bool unrecordedTold_ = false;
    QString name_; // asked for once a run, never stored
    QPointer<QtScoreNameDialog> dialog_;
    QList<QByteArray> waiting_; // games over while the name is being asked
    QList<QPointer<QtScoreSubmission>> submissions_;
    QStringList told_;
    QTimer noticeEnds_;
};

// The running program's client, for Host_GameBegins and Host_GameOver:
// installed (null: none) on the window thread before the program runs and
// taken away before it goes.
void QtInstallScoreClient(QtScoreClient* client);
QtScoreClient* QtScoreClientInUse();
// Window thread.
void QtScoreClientGameBegins(HostWindow window);
// Any thread: the bytes are copied and handed to the window thread.
void QtScoreClientGameOver(HostWindow window, const char* recording, size_t size);
