// The Qt program's settings file: a save is one rewrite of it (watched with
// inotify: a new file renamed over the old one, once, for all eight values),
// and what the file holds is read as the game could have stored it (text
// typed in by hand, numbers, lists; best scores the game cannot make).
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

#include <sys/inotify.h>
#include <unistd.h>

#include "game/game.h"
#include "game/game_lock.h"
#include "game/game_state.h"
#include "resources/ids.h"
#include "tests/qt/qt_program_run.h"
#include "tests/qt/qt_tests.h"

namespace {

// Where QSettings keeps the user's values for the game.
QString StorePath()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromLatin1(SETTINGS_MAKER), QString::fromLatin1(SETTINGS_PROGRAM))
        .fileName();
}

void WriteStoreFile(const QByteArray& text)
{
    const QString path = StorePath();
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray StoreFileText()
{
    QFile file(StorePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program has started: its window is up and the game has ticked.
bool Started()
{
    return QtRunMainWindow() != nullptr && TickPasses() > 0;
}
const char* const STARTED = "the window shown and a tick";

// Runs the program until it has started, then quits.
int RunAndQuit()
{
    return QtRunProgramWith({{[] { QtRunCommand(CMD_QUIT); }, Started, STARTED}});
}

struct Best {
    int16_t scores[BEST_COUNT];
    int16_t levels[BEST_COUNT];
};

Best LoadedBest()
{
    Best best{};
    GameLock lock(GameMutex());
    for (int i = 0; i < BEST_COUNT; ++i) {
        best.scores[i] = game.bestScore[i];
        best.levels[i] = game.bestLevel[i];
    }
    return best;
}

} // namespace

class QtStoreTest : public QObject {
    Q_OBJECT

private slots:
    // Every change of the file in the folder during a run: a rename onto
    // its name, or a write into it in place. One for the whole save.
    void aSaveIsOneRewriteOfTheFile()
    {
        WriteStoreFile("[General]\nSPEED=2\nSOUND=1\nBSTSCR0=1500\nBSTLVL0=3\n");
        const QString path = StorePath();
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(QFileInfo(path).path()).constData(),
                                  IN_MOVED_TO | IN_CLOSE_WRITE) >= 0);
        QCOMPARE(RunAndQuit(), 0);

        int rewrites = 0;
        alignas(inotify_event) char events[64 * 1024];
        ssize_t got;
        const QByteArray name = QFileInfo(path).fileName().toLocal8Bit();
        while ((got = read(watch, events, sizeof events)) > 0) {
            for (char* at = events; at < events + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && name == event->name)
                    ++rewrites;
                at += sizeof(inotify_event) + event->len;
            }
        }
        close(watch);
        QCOMPARE(rewrites, 1);
        const QByteArray text = StoreFileText();
        for (const char* line :
             {"SPEED=@ByteArray(2\\0)", "SOUND=@ByteArray(1\\0)", "BSTSCR0=@ByteArray(   1500\\0)",
              "BSTLVL0=@ByteArray(      3\\0)", "BSTSCR2=@ByteArray(      0\\0)"})
            QVERIFY2(text.contains(line), line);
    }

    // Values typed into the file by hand read as their text; a list, or a
    // best score the game cannot make, as absent; what is written back is
    // what was read.
    void handWrittenValuesReadAsTheGameCouldHaveStoredThem()
    {
        WriteStoreFile("[General]\nSPEED=2\nSOUND=1\n"
                       "BSTSCR0=\"  70000\"\nBSTLVL0=4\nBSTSCR1=\"     -5\"\nBSTLVL1=3\n"
                       "BSTSCR2=1200, 1300\nBSTLVL2=\" -32768\"\n");
        Best best{};
        int16_t speed = -1, soundOn = -1;
        const auto look = [&] {
            best = LoadedBest();
            {
                GameLock lock(GameMutex());
                speed = game.speed;
                soundOn = game.soundOn.load();
            }
            QtRunCommand(CMD_QUIT);
        };
        const int code = QtRunProgramWith({{look, Started, STARTED}});
        QCOMPARE(code, 0);
        QCOMPARE(speed, int16_t(2));
        QCOMPARE(soundOn, int16_t(1));
        const int16_t scores[BEST_COUNT] = {0, 0, 0};
        const int16_t levels[BEST_COUNT] = {4, 3, 0};
        for (int i = 0; i < BEST_COUNT; ++i) {
            QCOMPARE(best.scores[i], scores[i]);
            QCOMPARE(best.levels[i], levels[i]);
        }
        const QByteArray text = StoreFileText();
        for (const char* line :
             {"BSTSCR0=@ByteArray(      0\\0)", "BSTSCR1=@ByteArray(      0\\0)",
              "BSTSCR2=@ByteArray(      0\\0)", "BSTLVL2=@ByteArray(      0\\0)"})
            QVERIFY2(text.contains(line), line);
    }

    void cleanup() { QFile::remove(StorePath()); }
};

int RunQtStoreTests(int argc, char** argv)
{
    QtStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qt_store_test.moc"
