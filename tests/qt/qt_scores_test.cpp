// The score server's client in the real program, against the real server
// (`vorlax-scores serve` on the loopback address with a SQLite file of its
// own) and against stand-ins that fail as servers do. The steps wait for
// states (a session noted, the name dialog up, a verdict told), never for
// times; what the client said is copied before the run ends, since the
// client goes with it.
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <thread>
#include <vector>

#include "game/game.h"
#include "game/game_lock.h"
#include "game/game_state.h"
#include "game/geometry.h"
#include "hosts/qt/main_window.h"
#include "hosts/qt/playfield.h"
#include "hosts/qt/score_client.h"
#include "platform/kob_window.h"
#include "tests/qt/qt_program_run.h"
#include "tests/qt/qt_stored_values.h"
#include "tests/qt/qt_tests.h"
#include "tests/qt/score_server_process.h"

namespace {

using Step = QtRunStep;

QtScoreClient* Client()
{
    return QtScoreClientInUse();
}

bool Started()
{
    QtMainWindow* window = QtRunMainWindow();
    return window != nullptr && window->isVisible() && TickPasses() > 0;
}
const char* const STARTED = "the window shown and a tick";

constexpr const char* SCORE_SERVER = "ScoreServer";

// Hands the client a game over as the shell does: from a thread of its own.
void GameOverFromAnotherThread(const QByteArray& recording)
{
    const HostWindow window = Kob_SlotWindow(game.mainWindow);
    std::thread teller([&] { Host_GameOver(window, recording.constData(), recording.size()); });
    teller.join();
}

bool NameAsked()
{
    QtScoreClient* client = Client();
    return client != nullptr && client->NameDialog() != nullptr &&
           client->NameDialog()->isVisible();
}
const char* const NAME_ASKED = "the name dialog up";

void Answer(const QString& name)
{
    QtScoreNameDialog* dialog = Client()->NameDialog();
    dialog->setTextValue(name);
    dialog->accept();
}

// The dialog took the keyboard, which pauses the game: P plays on.
void PlayOn()
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_P, Qt::NoModifier);
    QApplication::sendEvent(QtRunMainWindow()->Playfield(), &press);
    QApplication::sendEvent(QtRunMainWindow()->Playfield(), &release);
}

bool ToldAtLeast(qsizetype count)
{
    return Client() != nullptr && Client()->Told().size() >= count;
}

// The temporary files' folder for the run (TMPDIR), put back on leaving.
class TemporaryFolderFor {
public:
    explicit TemporaryFolderFor(const QString& path) : before_(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", path.toLocal8Bit());
    }
    ~TemporaryFolderFor()
    {
        if (before_.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", before_);
    }

private:
    QByteArray before_;
};

// The host's temporary folders for a recording (the sound server's client
// makes one of its own there too).
QStringList Scratch(const QString& path)
{
    return QDir(path).entryList(QStringList{QStringLiteral("vorlax-scores-*")},
                                QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// A port on the loopback address where nothing listens.
quint16 DeadPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Stand-ins for servers: one that takes the connection and never answers
// (no answers), one that answers the requests in turn with the bytes given
// (the last for all that follow), each request read whole first, since
// closing on unread bytes resets the connection.
class FakeServer : public QTcpServer {
public:
    explicit FakeServer(QList<QByteArray> answers) : answers_(std::move(answers))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                socket->setParent(this);
                if (answers_.isEmpty())
                    continue; // silent
                auto received = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                    *received += socket->readAll();
                    const qsizetype end = received->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const QByteArray head = received->left(end).toLower();
                    const qsizetype length = head.indexOf("content-length:");
                    const qsizetype body =
                        length < 0 ? 0
                                   : head.mid(length + 15).split('\r')[0].trimmed().toLongLong();
                    if (received->size() < end + 4 + body || socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    requests_ << QString::fromLatin1(received->left(received->indexOf(" HTTP/")));
                    socket->write(answers_[std::min(requests_.size(), answers_.size()) - 1]);
                    socket->disconnectFromHost();
                });
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    // "METHOD TARGET" of each request answered, in order.
    const QStringList& Requests() const { return requests_; }

private:
    QList<QByteArray> answers_;
    QStringList requests_;
};

QByteArray HttpAnswer(const QByteArray& statusLine, const QByteArray& body,
                      const QByteArray& type = "text/html")
{
    return "HTTP/1.1 " + statusLine + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray JsonAnswer(const QByteArray& statusLine, const QByteArray& body)
{
    return HttpAnswer(statusLine, body, "application/json");
}

// A player who wants to lose soon: never fires, and drives the cannon under
// the lowest bomb that can reach it, so three bombs end the game in seconds
// rather than the minutes the formation takes to land.
class LosingPlayer {
public:
    void Start()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
        timer_.start();
    }
    void Stop()
    {
        timer_.stop();
        Hold(0);
    }

private:
    void Send(QEvent::Type type, int key)
    {
        if (QtMainWindow* window = QtRunMainWindow()) {
            QKeyEvent event(type, key, Qt::NoModifier);
            QApplication::sendEvent(window->Playfield(), &event);
        }
    }
    void Hold(int key)
    {
        if (key == held_)
            return;
        if (held_ != 0)
            Send(QEvent::KeyRelease, held_);
        held_ = key;
        if (held_ != 0)
            Send(QEvent::KeyPress, held_);
    }
    static bool OverAShield(int x)
    {
        for (int shield = 0; shield < 3; ++shield) {
            const int left = SHIELD_FIRST_X + shield * SHIELD_PITCH;
            if (x >= left - 1 && x <= left + SHIELD_WIDTH + 1)
                return true;
        }
        return false;
    }
    void Step()
    {
        int state = 0, cannonX = 0, target = -1, lowest = PLAYFIELD_HEIGHT;
        {
            GameLock lock(GameMutex());
            state = game.playState;
            cannonX = game.cannonX;
            for (const Bomb& bomb : game.bombs) {
                if (bomb.countdown != 0 || bomb.y < CANNON_TOP || bomb.y >= lowest)
                    continue;
                if (bomb.y > SHIELD_Y && OverAShield(bomb.x))
                    continue; // a shield stops it first
                lowest = bomb.y;
                target = bomb.x;
            }
        }
        if (state == PLAY_WAIT) {
            // A direction key held at a tick starts play. The wait forgets a
            // key held from before it, so that one is let go first; then the
            // key stays down until play starts (let go at once, a tick could
            // fall between every press and its release).
            if (!waiting_) {
                waiting_ = true;
                Hold(0);
                return;
            }
            Hold(Qt::Key_Left);
            return;
        }
        waiting_ = false;
        if (state != PLAY_RUN || target < 0) {
            Hold(0);
            return;
        }
        const int middle = cannonX + CANNON_WIDTH / 2;
        if (target < middle - CANNON_STEP)
            Hold(Qt::Key_Left);
        else if (target > middle + CANNON_STEP)
            Hold(Qt::Key_Right);
        else
            Hold(0);
    }

    QTimer timer_;
    int held_ = 0;
    bool waiting_ = false; // play was waiting at the last step
};

// The entry of the board's `list` ("live" or "offline") under that name.
QJsonObject BoardEntry(const QJsonObject& board, const char* list, const QString& name)
{
    for (const QJsonValue entry : board.value(QLatin1String(list)).toArray())
        if (entry.toObject().value(QLatin1String("name")).toString() == name)
            return entry.toObject();
    return QJsonObject();
}

// Pixels of the top rows, where the notice shows, that are light in the
// playfield's own picture (its grab) and black in the screen buffer the game
// reads back: drawn over the picture, never into it.
int WhiteOverTheTop()
{
    constexpr int ROWS = 28;
    HostPicture buffer;
    if (!Kob_CopyWindowPicture(Kob_SlotWindow(game.mainWindow), &buffer) ||
        buffer.width != PLAYFIELD_WIDTH)
        return -1;
    const QImage shown = QtRunMainWindow()->Playfield()->grab().toImage();
    int white = 0;
    for (int y = 0; y < ROWS; ++y)
        for (int x = 0; x < PLAYFIELD_WIDTH; ++x)
            white += shown.valid(x, y) && qGray(shown.pixel(x, y)) > 200 &&
                     buffer.pixels[static_cast<size_t>(y) * PLAYFIELD_WIDTH + x] == 0;
    return white;
}

int Count(const QStringList& told, const QString& part)
{
    int count = 0;
    for (const QString& line : told)
        count += line.contains(part);
    return count;
}

} // namespace

class QtScoresTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QtStore(SCORE_SERVER, QByteArray());
        QtStore(SETTING_SPEED, QByteArray());
    }

    // A whole game in the real program, at Turbo, lost on purpose: the
    // session asked for at the start and again at New, the one given at New
    // noted in the recording, the player's name asked for at the game's end
    // and the recording submitted under it, its verdict shown over the
    // picture, the live board listing it with the score the game ended on.
    // The shell records into a temporary file of the host's, gone at the end.
    void aGamePlayedToItsEndIsSubmittedAndRanked()
    {
        QtScoreServerProcess server;
        if (!server.Start())
            QFAIL(qPrintable(server.Problem()));
        QtStore(SETTING_SPEED, QByteArray("2", 2)); // Turbo: over sooner
        QTemporaryDir temporary;
        const TemporaryFolderFor scratchHere(temporary.path());
        // Signs that mean something in a query, and letters beyond ASCII.
        const QString name = QString::fromUtf8("Zoë+1 & 2% ✓");
        LosingPlayer player;
        QString firstSession, session, noticeShown, noticeAfterNew;
        int noticeWhite = 0;
        QStringList told, scratch;
        int askedBeforeNew = 0, askedAfterNew = 0;
        int16_t score = -1, level = -1;
        const int code = QtRunProgramWith(
            {
                {[&] {
                     firstSession = Client()->NotedSession();
                     askedBeforeNew = Client()->SessionsAsked();
                     scratch =
                         QDir(temporary.path())
                             .entryList(QStringList{QStringLiteral("vorlax-scores-*")}, QDir::Dirs);
                     if (scratch.size() == 1)
                         scratch += QDir(temporary.filePath(scratch[0])).entryList(QDir::Files);
                     QtRunCommand(CMD_NEW);
                 },
                 [] { return Started() && !Client()->NotedSession().isEmpty(); },
                 "the first game's session noted"},
                {[&] {
                     session = Client()->NotedSession();
                     player.Start();
                 },
                 [&] {
                     return Client()->SessionsAsked() == askedBeforeNew + 1 &&
                            !Client()->NotedSession().isEmpty() &&
                            Client()->NotedSession() != firstSession;
                 },
                 "the session asked for at New noted"},
                {[&] {
                     player.Stop();
                     GameLock lock(GameMutex());
                     score = game.score;
                     level = game.level;
                 },
                 [] { return game.playState == PLAY_OVER; }, "the game over"},
                {[&] { Answer(name); }, NameAsked, NAME_ASKED},
                {[&] {
                     told = Client()->Told();
                     noticeShown = QtRunMainWindow()->Playfield()->Notice();
                     noticeWhite = WhiteOverTheTop();
                     askedAfterNew = Client()->SessionsAsked();
                     QtRunCommand(CMD_NEW);
                 },
                 [&] { return ToldAtLeast(1) && Client()->Submitting() == 0; }, "the verdict told"},
                {[&] {
                     noticeAfterNew = QtRunMainWindow()->Playfield()->Notice();
                     QtRunCommand(CMD_QUIT);
                 },
                 [&] { return Client()->SessionsAsked() == askedAfterNew + 1; },
                 "a session asked for at the second New"},
            },
            100000, {"--scores", server.UrlText().toStdString()});
        QCOMPARE(code, 0);
        QCOMPARE(askedBeforeNew, 1);
        QCOMPARE(scratch, (QStringList{scratch.value(0), QStringLiteral("game.rec")}));
        QVERIFY2(Scratch(temporary.path()).isEmpty(), "the temporary recording is left behind");
        QVERIFY(level >= 1);
        const QString verdict =
            QStringLiteral("%1's game verified: %2 points, level %3, on the live board")
                .arg(name)
                .arg(score)
                .arg(level);
        QCOMPARE(told, QStringList{verdict});
        QCOMPARE(noticeShown, verdict);
        QVERIFY2(noticeWhite > 50,
                 qPrintable(QStringLiteral("the verdict is not over the picture (%1 light pixels)")
                                .arg(noticeWhite)));
        QCOMPARE(noticeAfterNew, QString()); // the next game begins without it

        const QJsonObject board = server.Get(QStringLiteral("/api/scores?speed=2"));
        const QJsonObject entry = BoardEntry(board, "live", name);
        QVERIFY2(!entry.isEmpty(), QJsonDocument(board).toJson().constData());
        QCOMPARE(entry.value(QLatin1String("score")).toInt(), int(score));
        QCOMPARE(entry.value(QLatin1String("host")).toString(), QStringLiteral("qt"));
        const QByteArray recording =
            server.GetBytes(entry.value(QLatin1String("recording")).toString());
        // The first game's session before the New, the second's after it.
        const qsizetype first = recording.indexOf(" session " + firstSession.toLatin1() + "\n");
        const qsizetype atNew =
            recording.lastIndexOf(" menu " + QByteArray::number(CMD_NEW) + "\n");
        const qsizetype second = recording.indexOf(" session " + session.toLatin1() + "\n");
        QVERIFY2(first >= 0 && first < atNew && atNew < second,
                 "the recording does not carry each game's session after its beginning");
    }

    // Where the client comes from and what it is given: the command line,
    // else the stored value (read, never written); nothing at all by
    // default. A recording of the player's own is used as it is.
    void whereTheServerIsNamed_data()
    {
        QTest::addColumn<QByteArray>("stored");     // "URL": the real server's
        QTest::addColumn<QStringList>("arguments"); // "URL", "DEAD", "REC" replaced
        QTest::addColumn<bool>("client");
        QTest::addColumn<bool>("session"); // noted
        QTest::addColumn<QString>("told"); // the first thing said, a part of it
        QTest::addColumn<bool>("temporary");
        QTest::newRow("nothing: no network")
            << QByteArray() << QStringList() << false << false << QString() << false;
        QTest::newRow("stored") << QByteArray("URL") << QStringList() << true << true << QString()
                                << true;
        QTest::newRow("stored with its terminator")
            << QByteArray("URL\0", 4) << QStringList() << true << true << QString() << true;
        QTest::newRow("stored, not http")
            << QByteArray("https://127.0.0.1:1") << QStringList() << true << false
            << "The stored ScoreServer value is not used: The score server's address "
               "\"https://127.0.0.1:1\" is https"
            << false;
        QTest::newRow("the command line before the stored")
            << QByteArray("DEAD") << QStringList{"--scores", "URL"} << true << true << QString()
            << true;
        QTest::newRow("a recording of the player's own")
            << QByteArray() << QStringList{"--scores=URL", "--record", "REC"} << true << true
            << QString() << false;
    }
    void whereTheServerIsNamed()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, arguments);
        QFETCH(bool, client);
        QFETCH(bool, session);
        QFETCH(QString, told);
        QFETCH(bool, temporary);
        QtScoreServerProcess server;
        if (!server.Start())
            QFAIL(qPrintable(server.Problem()));
        QTemporaryDir folder, scratchParent;
        const TemporaryFolderFor scratchHere(scratchParent.path());
        const QString dead = QStringLiteral("http://127.0.0.1:%1").arg(DeadPort());
        const QString own = folder.filePath(QStringLiteral("own.rec"));
        const auto fill = [&](QByteArray text) {
            return text.replace("URL", server.UrlText().toLatin1())
                .replace("DEAD", dead.toLatin1());
        };
        stored = fill(stored);
        QtStore(SCORE_SERVER, stored);
        std::vector<std::string> line;
        for (const QString& argument : arguments)
            line.push_back(fill(argument.toLatin1()).replace("REC", own.toLatin1()).toStdString());
        bool hadClient = false;
        bool scratchMade = false;
        QString noted;
        QStringList said;
        const int code = QtRunProgramWith(
            {
                {[&] {
                     hadClient = Client() != nullptr;
                     scratchMade = !Scratch(scratchParent.path()).isEmpty();
                     if (scratchMade != temporary)
                         qWarning("in the temporary folder: %s",
                                  qPrintable(Scratch(scratchParent.path()).join(u' ')));
                     if (hadClient) {
                         noted = Client()->NotedSession();
                         said = Client()->Told();
                     }
                     QtRunCommand(CMD_QUIT);
                 },
                 [&] {
                     if (!Started() || TickPasses() < 20)
                         return false;
                     if (Client() == nullptr)
                         return true;
                     if (session)
                         return !Client()->NotedSession().isEmpty();
                     return told.isEmpty() || ToldAtLeast(1);
                 },
                 "what the client is given taken"},
            },
            30000, line);
        QCOMPARE(code, 0);
        QCOMPARE(hadClient, client);
        QCOMPARE(!noted.isEmpty(), session);
        if (told.isEmpty())
            QCOMPARE(said, QStringList());
        else
            QVERIFY2(!said.isEmpty() && said[0].startsWith(told), qPrintable(said.join(u'\n')));
        QCOMPARE(scratchMade, temporary);
        QVERIFY2(Scratch(scratchParent.path()).isEmpty(), "the temporary recording is left behind");
        QCOMPARE(QtStoredBytes(SCORE_SERVER), stored); // read, never written
        if (arguments.contains(QStringLiteral("REC"))) {
            QFile file(own);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(file.readAll().contains(" session " + noted.toLatin1() + "\n"),
                     "the player's own recording does not carry the session");
        }
    }

    // A bad --scores ends the program with 2 before the game starts, as the
    // shell's own bad command line does (its box is answered at once where
    // nobody can answer it, as here).
    void aBadAddressEndsTheProgramBeforeTheGame_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("https") << QStringList{"--scores", "https://127.0.0.1:1"};
        QTest::newRow("no host") << QStringList{"--scores=http://:80"};
        QTest::newRow("no URL") << QStringList{"--scores"};
        QTest::newRow("twice") << QStringList{"--scores", "http://a", "--scores", "http://b"};
    }
    void aBadAddressEndsTheProgramBeforeTheGame()
    {
        QFETCH(QStringList, arguments);
        std::vector<std::string> line;
        for (const QString& argument : arguments)
            line.push_back(argument.toStdString());
        bool played = false;
        const int code =
            QtRunProgramWith({{[&] { played = true; }, Started, STARTED}}, 30000, line);
        QCOMPARE(code, 2);
        QVERIFY(!played);
    }

    // The server down: the session's failure is said once, however many
    // games begin; the name is asked for once; each game over says plainly
    // that it was not submitted; the game goes on throughout.
    void aServerDownIsSaidOnceAndTheGameGoesOn()
    {
        const QString url = QStringLiteral("http://127.0.0.1:%1").arg(DeadPort());
        QStringList told;
        int asked = 0;
        bool askedAgain = false;
        long long passesAtEnd = 0;
        const int code = QtRunProgramWith(
            {
                {[] { QtRunCommand(CMD_NEW); }, [] { return Started() && ToldAtLeast(1); },
                 "the first session's failure said"},
                {[] { GameOverFromAnotherThread("vorlax-recording 2\n"); },
                 [] { return Client()->SessionsAsked() == 2 && !Client()->SessionPending(); },
                 "the second session's failure"},
                {[] { Answer(QStringLiteral("Ann")); }, NameAsked, NAME_ASKED},
                {[] { GameOverFromAnotherThread("vorlax-recording 2\n"); },
                 [] { return ToldAtLeast(2) && Client()->Submitting() == 0; },
                 "the first submission's failure"},
                {[&] {
                     told = Client()->Told();
                     asked = Client()->SessionsAsked();
                     passesAtEnd = TickPasses();
                     if (PlayPaused())
                         PlayOn();
                 },
                 [&] {
                     askedAgain = askedAgain || NameAsked();
                     return ToldAtLeast(3) && Client()->Submitting() == 0;
                 },
                 "the second submission's failure"},
                {[] { QtRunCommand(CMD_QUIT); }, [&] { return TickPasses() >= passesAtEnd + 10; },
                 "ten passes more"},
            },
            30000, {"--scores", url.toStdString()});
        QCOMPARE(code, 0);
        QCOMPARE(asked, 2);
        QVERIFY2(!askedAgain, "the name was asked for twice");
        QCOMPARE(told.size(), 3);
        QVERIFY2(
            told[0].startsWith(QStringLiteral("No session from the score server 127.0.0.1:")) &&
                told[0].contains(QStringLiteral("Connection refused")),
            qPrintable(told[0]));
        QCOMPARE(told[1], QStringLiteral("Ann's game was not submitted: Connection refused"));
        QCOMPARE(told[2], told[1]);
    }

    // Cancel means not this game: nothing is sent, and the next game over
    // asks again; the name given then stands for the games after it.
    void cancelMeansNotThisGame()
    {
        QtScoreServerProcess server;
        if (!server.Start())
            QFAIL(qPrintable(server.Problem()));
        // Three finished games of the simulator's, each its own recording.
        QByteArray games[3];
        for (int i = 0; i < 3; ++i) {
            games[i] = QtSimulatorRecording(QString(), 2000 + 1000 * i);
            QVERIFY(!games[i].isEmpty());
        }
        QStringList told;
        bool askedThird = false;
        const int code = QtRunProgramWith(
            {
                {[&] { GameOverFromAnotherThread(games[0]); }, Started, STARTED},
                {[] { Client()->NameDialog()->reject(); }, NameAsked, NAME_ASKED},
                {[&] { GameOverFromAnotherThread(games[1]); },
                 [] { return Client()->NameDialog() == nullptr; }, "the dialog gone"},
                {[] { Answer(QStringLiteral("Bob")); }, NameAsked, NAME_ASKED},
                {[&] { GameOverFromAnotherThread(games[2]); },
                 [] { return ToldAtLeast(1) && Client()->Submitting() == 0; }, "the first verdict"},
                {[&] {
                     told = Client()->Told();
                     QtRunCommand(CMD_QUIT);
                 },
                 [&] {
                     askedThird = askedThird || NameAsked();
                     return ToldAtLeast(2) && Client()->Submitting() == 0;
                 },
                 "the second verdict"},
            },
            30000, {"--scores", server.UrlText().toStdString()});
        QCOMPARE(code, 0);
        QVERIFY2(!askedThird, "the name was asked for again");
        QCOMPARE(told.size(), 2);
        for (const QString& verdict : told)
            QVERIFY2(verdict.startsWith(QStringLiteral("Bob's game verified: 0 points, level 1, "
                                                       "shown offline")),
                     qPrintable(verdict));
        const QJsonObject board = server.Get(QStringLiteral("/api/scores?speed=1"));
        const QJsonArray offline = board.value(QLatin1String("offline")).toArray();
        QCOMPARE(offline.size(), 2); // the cancelled game never went
        QCOMPARE(offline[0].toObject().value(QLatin1String("name")).toString(), QString("Bob"));
        QCOMPARE(offline[1].toObject().value(QLatin1String("name")).toString(), QString("Bob"));
    }

    // A run still queued when the submission is answered: asked for again
    // and again, a bounded number of times, until the verdict; and a server
    // whose session id a recording cannot carry.
    void verdictsAreAskedForUntilTheyCome_data()
    {
        const QByteArray session = JsonAnswer("201 Created", R"({"id": "s-1", "ms": 1})");
        const QByteArray queued =
            JsonAnswer("201 Created", R"({"id": 7, "name": "Ann", "state": "queued"})");
        const QByteArray stillQueued = JsonAnswer("200 OK", R"({"id": 7, "state": "queued"})");
        const QByteArray verified = JsonAnswer("200 OK", R"({"id": 7, "state": "verified",
            "score": 10, "level": 2, "board": "live", "offline_reason": null})");
        const QString post = QStringLiteral("POST /api/runs?name=Ann"),
                      sessions = QStringLiteral("POST /api/sessions"),
                      get = QStringLiteral("GET /api/runs/7");
        QTest::addColumn<QList<QByteArray>>("answers");
        QTest::addColumn<bool>("noted");
        QTest::addColumn<QStringList>("told"); // each line's beginning
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("queued, then verified")
            << QList<QByteArray>{session, session, queued, stillQueued, verified} << true
            << QStringList{"Ann's game verified: 10 points, level 2, on the live board"}
            << QStringList{sessions, sessions, post, get, get};
        QTest::newRow("queued for good")
            << QList<QByteArray>{session, session, queued, stillQueued} << true
            << QStringList{"Ann's game is submitted and still waits for its verdict; the board "
                           "will show it"}
            << QStringList{sessions, sessions, post, get, get, get};
        QTest::newRow("the verdict does not come")
            << QList<QByteArray>{session, session, queued,
                                 JsonAnswer("404 Not Found",
                                            R"({"error": {"status": 404, "reason": "no run"}})")}
            << true
            << QStringList{"Ann's game is submitted, but its verdict did not come: the server "
                           "answered 404: no run"}
            << QStringList{sessions, sessions, post, get};
        const QByteArray badSession = JsonAnswer("201 Created", R"({"id": "s 1\n", "ms": 1})");
        QTest::newRow("a session id a recording cannot carry")
            << QList<QByteArray>{badSession, badSession, verified} << false
            << QStringList{"No session from the score server 127.0.0.1:",
                           "Ann's game verified: 10 points"}
            << QStringList{sessions, sessions, post};
    }
    void verdictsAreAskedForUntilTheyCome()
    {
        QFETCH(QList<QByteArray>, answers);
        QFETCH(bool, noted);
        QFETCH(QStringList, told);
        QFETCH(QStringList, requests);
        FakeServer fake(answers);
        QStringList said;
        QString session;
        const int code = QtRunProgramWith(
            {
                {[&] {
                     QtScoreTimes times;
                     times.pollPeriodMs = 10;
                     times.pollsMost = 3;
                     Client()->SetTimes(times);
                     QtRunCommand(CMD_NEW);
                 },
                 [] { return Started() && !Client()->SessionPending(); },
                 "the first session's answer"},
                {[] { GameOverFromAnotherThread("x\n"); },
                 [] { return Client()->SessionsAsked() == 2 && !Client()->SessionPending(); },
                 "the second session's answer"},
                {[] { Answer(QStringLiteral("Ann")); }, NameAsked, NAME_ASKED},
                {[&] {
                     said = Client()->Told();
                     session = Client()->NotedSession();
                     QtRunCommand(CMD_QUIT);
                 },
                 [] { return Client()->Submitting() == 0 && Count(Client()->Told(), "Ann") > 0; },
                 "the submission's end"},
            },
            30000, {"--scores", fake.Url().toStdString()});
        QCOMPARE(code, 0);
        QCOMPARE(fake.Requests(), requests);
        QCOMPARE(session, noted ? QStringLiteral("s-1") : QString());
        QCOMPARE(said.size(), told.size());
        for (qsizetype i = 0; i < told.size(); ++i)
            QVERIFY2(said[i].startsWith(told[i]), qPrintable(said[i]));
    }

    // Servers that fail: each failure is said once, plainly, with the
    // server's own reason where it gave one, and the game goes on.
    void serverFailures_data()
    {
        QTest::addColumn<QString>("kind"); // "real" (with `options`) or a stand-in's answer
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("recording");
        QTest::addColumn<QString>("told");
        QTest::newRow("not a recording")
            << "real" << QStringList() << QByteArray("not a recording\n")
            << "Ann's game was refused: line 1: ";
        QTest::newRow("too big") << "real" << QStringList{"--max-recording", "1024"}
                                 << QByteArray(4096, 'x')
                                 << "Ann's game was not submitted: the server answered 413: ";
        QTest::newRow("no answer") << "silent" << QStringList() << QByteArray("x\n")
                                   << "Ann's game was not submitted: no answer within 1 s";
        QTest::newRow("not JSON") << "502" << QStringList() << QByteArray("x\n")
                                  << "Ann's game was not submitted: the server answered 502";
        QTest::newRow("an answer too large")
            << "large" << QStringList() << QByteArray("x\n")
            << "Ann's game was not submitted: the server's answer is too large";
    }
    void serverFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, options);
        QFETCH(QByteArray, recording);
        QFETCH(QString, told);
        QtScoreServerProcess server;
        std::unique_ptr<FakeServer> fake;
        QString url;
        if (kind == QLatin1String("real")) {
            if (!server.Start(options))
                QFAIL(qPrintable(server.Problem()));
            url = server.UrlText();
        } else {
            QByteArray answer;
            if (kind == QLatin1String("502"))
                answer = HttpAnswer("502 Bad Gateway", "<html>Bad Gateway</html>");
            else if (kind == QLatin1String("large"))
                answer = HttpAnswer("200 OK", QByteArray(2 << 20, ' '));
            fake = std::make_unique<FakeServer>(answer.isEmpty() ? QList<QByteArray>()
                                                                 : QList<QByteArray>{answer});
            url = fake->Url();
        }
        QStringList said;
        long long passesAtEnd = 0;
        const int code = QtRunProgramWith(
            {
                {[&] {
                     QtScoreTimes times;
                     times.sessionMs = times.submitMs = times.pollMs = 1000;
                     Client()->SetTimes(times);
                     QtRunCommand(CMD_NEW); // its session under the short limit
                 },
                 Started, STARTED},
                {[&] { GameOverFromAnotherThread(recording); },
                 [] { return !Client()->SessionPending(); }, "the session's answer"},
                {[] { Answer(QStringLiteral("Ann")); }, NameAsked, NAME_ASKED},
                {[&] {
                     said = Client()->Told();
                     passesAtEnd = TickPasses();
                     if (PlayPaused())
                         PlayOn();
                 },
                 [] { return Client()->Submitting() == 0 && Count(Client()->Told(), "Ann") > 0; },
                 "the submission's failure"},
                {[] { QtRunCommand(CMD_QUIT); }, [&] { return TickPasses() >= passesAtEnd + 10; },
                 "ten passes more"},
            },
            30000, {"--scores", url.toStdString()});
        QCOMPARE(code, 0);
        QCOMPARE(Count(said, QStringLiteral("Ann's game")), 1);
        QVERIFY2(said.last().startsWith(told), qPrintable(said.join(u'\n')));
        // A stand-in fails the session too, said once.
        QCOMPARE(said.size(), kind == QLatin1String("real") ? 1 : 2);
    }
};

int RunQtScoresTests(int argc, char** argv)
{
    QtScoresTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qt_scores_test.moc"
