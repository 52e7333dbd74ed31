#include "hosts/qt/score_client.h"

#include <QMetaObject>
#include <QRegularExpression>

#include <cstdio>
#include <memory>
#include <mutex>

#include "hosts/qt/main_window.h"
#include "hosts/qt/playfield.h"
#include "hosts/qt/score_name_dialog.h"
#include "hosts/qt/score_requests.h"
#include "hosts/qt/score_server_address.h"
#include "hosts/qt/window_handles.h"

namespace {

std::mutex installedLock;
QtScoreClient* installed = nullptr; // under installedLock

QtMainWindow* MainWindowOf(HostWindow window)
{
    return dynamic_cast<QtMainWindow*>(QtWidget(window));
}

// What the recording's session line takes.
bool SessionIdOk(const QString& id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return pattern.match(id).hasMatch();
}

} // namespace

QtScoreClient::QtScoreClient(const QUrl& base, const QString& problem)
    : base_(base), problem_(problem), manager_(new QNetworkAccessManager(this))
{
    noticeEnds_.setSingleShot(true);
    connect(&noticeEnds_, &QTimer::timeout, this, [this] { ShowNotice(QString()); });
}

QtScoreClient::~QtScoreClient()
{
    // Nothing answered after this: the answers' work uses this object.
    QtScoreAbandon(session_);
    for (const QPointer<QtScoreSubmission>& submission : submissions_)
        delete submission;
    delete dialog_;
    ShowNotice(QString());
}

int QtScoreClient::Submitting() const
{
    int count = 0;
    for (const QPointer<QtScoreSubmission>& submission : submissions_)
        count += submission != nullptr;
    return count;
}

void QtScoreClient::GameBegins(HostWindow window)
{
    window_ = window;
    playing_ = true;
    ShowNotice(QString()); // the last game's news goes with it
    if (!problem_.isEmpty()) {
        Tell(problem_);
        problem_.clear();
    }
    if (!base_.isValid())
        return;
    // A session for this game only: one still asked for belongs to the last.
    QtScoreAbandon(session_);
    ++sessionsAsked_;
    session_ = QtScoreRequest(
        manager_, base_, QStringLiteral("/api/sessions"), QString(), true, QByteArray(),
        times_.sessionMs, [this](const QtScoreAnswer& answer) {
            session_ = nullptr;
            const QString id = answer.body.value(QLatin1String("id")).toString();
            QString failure = answer.failure;
            if (answer.ok && !SessionIdOk(id))
                failure = QStringLiteral("its session id is not one a recording takes");
            if (!failure.isEmpty()) {
                if (!sessionFailureTold_)
                    Tell(QStringLiteral("No session from the score server %1 (%2): a game "
                                        "submitted without one is shown offline")
                             .arg(QtScoreServerName(base_), failure));
                sessionFailureTold_ = true;
                return;
            }
            if (!playing_)
                return; // the game it was for is over
            Kob_NoteSession(id.toLatin1().constData());
            noted_ = id;
        });
}

void QtScoreClient::GameOver(HostWindow window, const QByteArray& recording)
{
    window_ = window;
    playing_ = false;
    noticeEnds_.stop();
    if (!base_.isValid())
        return;
    if (recording.isEmpty()) {
        if (!unrecordedTold_)
            Tell(QStringLiteral("This game was not recorded, so it cannot be submitted"));
        unrecordedTold_ = true;
        return;
    }
    waiting_.append(recording);
    if (name_.isEmpty())
        AskName();
    else
        SubmitWaiting();
}

void QtScoreClient::AskName()
{
    if (dialog_ != nullptr)
        return; // up already: this game waits with the other
    QtMainWindow* owner = MainWindowOf(window_);
    dialog_ = new QtScoreNameDialog(owner, QtScoreServerName(base_));
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog_, &QDialog::accepted, this, [this] {
        name_ = dialog_->textValue();
        SubmitWaiting();
    });
    connect(dialog_, &QDialog::rejected, this, [this] { waiting_.clear(); });
    QtMainWindowLosesKeyboard(owner);
    // Not exec(): nothing waits on the answer, and the game's own loop runs.
    dialog_->open();
}

void QtScoreClient::SubmitWaiting()
{
    submissions_.removeAll(nullptr);
    for (const QByteArray& recording : waiting_) {
        // Its verdict comes later, once it exists: the answers are queued.
        auto kept = std::make_shared<QPointer<QtScoreSubmission>>();
        auto* submission = new QtScoreSubmission(this, manager_, base_, name_, recording, times_,
                                                 [this, kept](const QString& text, bool) {
                                                     Tell(text);
                                                     if (*kept != nullptr)
                                                         (*kept)->deleteLater();
                                                 });
        *kept = submission;
        submissions_.append(submission);
        submission->Start();
    }
    waiting_.clear();
}

void QtScoreClient::Tell(const QString& text)
{
    told_.append(text);
    std::fprintf(stderr, "vorlax: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    ShowNotice(text);
    // During a game the news goes after a while: it covers the top rows.
    if (playing_)
        noticeEnds_.start(times_.noticeInPlayMs);
}

void QtScoreClient::ShowNotice(const QString& text)
{
    if (QtMainWindow* main = MainWindowOf(window_))
        main->Playfield()->ShowNotice(text);
}

void QtInstallScoreClient(QtScoreClient* client)
{
    std::lock_guard<std::mutex> lock(installedLock);
    installed = client;
}

QtScoreClient* QtScoreClientInUse()
{
    std::lock_guard<std::mutex> lock(installedLock);
    return installed;
}

void QtScoreClientGameBegins(HostWindow window)
{
    if (QtScoreClient* client = QtScoreClientInUse())
        client->GameBegins(window);
}

void QtScoreClientGameOver(HostWindow window, const char* recording, size_t size)
{
    std::lock_guard<std::mutex> lock(installedLock);
    if (installed == nullptr)
        return;
    QByteArray bytes(recording, static_cast<qsizetype>(size));
    // Dropped unheard when the client goes first.
    QtScoreClient* client = installed;
    QMetaObject::invokeMethod(
        client, [client, window, bytes] { client->GameOver(window, bytes); }, Qt::QueuedConnection);
}
