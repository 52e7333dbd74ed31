// The score server's client, its pieces without a server: the address, the
// command line it takes its option from, the player's name, the verdicts put
// into words.
#include <QJsonDocument>
#include <QtTest>

#include "hosts/qt/player_name.h"
#include "hosts/qt/score_answers.h"
#include "hosts/qt/score_command_line.h"
#include "hosts/qt/score_server_address.h"
#include "tests/qt/qt_tests.h"

class QtScoreUnitsTest : public QObject {
    Q_OBJECT

private slots:
    // Plain http with a host, perhaps a port and a path; everything else is
    // refused with a sentence that says what is wrong.
    void serverAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("base"); // empty: refused
        QTest::addColumn<QString>("why");  // in the refusal
        QTest::newRow("host and port") << "http://127.0.0.1:8080"
                                       << "http://127.0.0.1:8080" << QString();
        QTest::newRow("trailing slash") << "http://127.0.0.1:8080/"
                                        << "http://127.0.0.1:8080" << QString();
        QTest::newRow("no port") << "http://scores.example"
                                 << "http://scores.example" << QString();
        QTest::newRow("IPv6") << "http://[::1]:8080"
                              << "http://[::1]:8080" << QString();
        QTest::newRow("under a path") << "http://example.org/vorlax/"
                                      << "http://example.org/vorlax" << QString();
        QTest::newRow("capital scheme") << "HTTP://Example.org:81"
                                        << "http://example.org:81" << QString();
        QTest::newRow("https") << "https://example.org" << QString() << "plain http only";
        QTest::newRow("ftp") << "ftp://example.org" << QString() << "not http";
        QTest::newRow("no scheme") << "127.0.0.1:8080" << QString() << "http://HOST[:PORT]";
        QTest::newRow("no host") << "http://:8080" << QString() << "";
        QTest::newRow("port 0") << "http://127.0.0.1:0" << QString() << "port 0";
        QTest::newRow("port too big") << "http://127.0.0.1:70000" << QString() << "";
        QTest::newRow("port not a number") << "http://127.0.0.1:80a" << QString() << "";
        QTest::newRow("user and password")
            << "http://ann:secret@example.org" << QString() << "user name or password";
        QTest::newRow("query") << "http://example.org/?a=1" << QString() << "query";
        QTest::newRow("fragment") << "http://example.org/#top" << QString() << "fragment";
        QTest::newRow("empty") << "" << QString() << "empty";
        QTest::newRow("spaces") << "http://exa mple.org" << QString() << "";
    }
    void serverAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, base);
        QFETCH(QString, why);
        QUrl url;
        QString error;
        const bool taken = QtScoreServerAddress(text, &url, &error);
        QCOMPARE(taken, !base.isEmpty());
        if (taken) {
            QCOMPARE(url.toString(), base);
            QVERIFY(error.isEmpty());
        } else {
            QVERIFY2(error.contains(text) && error.contains(why), qPrintable(error));
        }
    }

    // `--scores URL` and `--scores=URL` are taken out; every other argument
    // goes on to the shell as it stood; what the shell is told already is
    // noted (it records, or no game is played).
    void commandLines_data()
    {
        QTest::addColumn<QString>("line"); // after the program's name, one space apart
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("scores");
        QTest::addColumn<QString>("passedOn");
        QTest::addColumn<bool>("shellRecords");
        QTest::addColumn<bool>("noGame");
        QTest::newRow("none") << "" << true << ""
                              << "vorlax" << false << false;
        QTest::newRow("the shell's alone") << "--tick-log t.log" << true << ""
                                           << "vorlax --tick-log t.log" << false << false;
        QTest::newRow("--scores URL")
            << "--tick-log t.log --scores http://h:1 --help" << true << "http://h:1"
            << "vorlax --tick-log t.log --help" << false << true;
        QTest::newRow("--scores=URL") << "--scores=http://h:1" << true << "http://h:1"
                                      << "vorlax" << false << false;
        QTest::newRow("with --record")
            << "--scores http://h:1 --record g.rec" << true << "http://h:1"
            << "vorlax --record g.rec" << true << false;
        QTest::newRow("with --record=")
            << "--record=g.rec --scores http://h:1" << true << "http://h:1"
            << "vorlax --record=g.rec" << true << false;
        QTest::newRow("with --replay")
            << "--replay g.rec --scores http://h:1" << true << "http://h:1"
            << "vorlax --replay g.rec" << false << true;
        QTest::newRow("--version") << "--version" << true << ""
                                   << "vorlax --version" << false << true;
        QTest::newRow("not an option that starts alike")
            << "--scoresheet x" << true << ""
            << "vorlax --scoresheet x" << false << false;
        QTest::newRow("no URL") << "--scores" << false << ""
                                << "" << false << false;
        QTest::newRow("an option for a URL") << "--scores --record g.rec" << false << ""
                                             << "" << false << false;
        QTest::newRow("empty URL") << "--scores=" << false << ""
                                   << "" << false << false;
        QTest::newRow("twice") << "--scores http://a:1 --scores=http://b:2" << false << ""
                               << "" << false << false;
    }
    void commandLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, ok);
        QFETCH(QString, scores);
        QFETCH(QString, passedOn);
        QFETCH(bool, shellRecords);
        QFETCH(bool, noGame);
        std::vector<std::string> words = {"vorlax"};
        for (const QString& word : line.split(u' ', Qt::SkipEmptyParts))
            words.push_back(word.toStdString());
        std::vector<const char*> argv;
        for (const std::string& word : words)
            argv.push_back(word.c_str());
        QtScoreCommandLine taken;
        std::string error;
        QCOMPARE(QtTakeScoreOptions(static_cast<int>(argv.size()), argv.data(), &taken, &error),
                 ok);
        if (!ok) {
            QVERIFY(error.find("--scores") != std::string::npos);
            return;
        }
        QCOMPARE(QString::fromStdString(taken.scores), scores);
        QCOMPARE(taken.scoresGiven, !scores.isEmpty());
        QStringList shell;
        for (const std::string& word : taken.passedOn)
            shell << QString::fromStdString(word);
        QCOMPARE(shell.join(u' '), passedOn);
        QCOMPARE(taken.shellRecords, shellRecords);
        QCOMPARE(taken.noGame, noGame);
    }

    // What the server takes: 1 to 20 characters (code points), each one
    // shown, no space at either end.
    void playerNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        QTest::newRow("plain") << "Ann" << true;
        QTest::newRow("one") << "A" << true;
        QTest::newRow("twenty") << QString(20, u'x') << true;
        QTest::newRow("twenty-one") << QString(21, u'x') << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("space inside") << "Ann Lee" << true;
        QTest::newRow("space first") << " Ann" << false;
        QTest::newRow("space last") << "Ann " << false;
        QTest::newRow("accents") << QString::fromUtf8("Zoë Ødegård") << true;
        QTest::newRow("signs") << "a+b&c%20<i>'" << true;
        // Twenty outside the first plane: forty UTF-16 units, still twenty.
        QString faces;
        for (int i = 0; i < 20; ++i)
            faces += QString::fromUcs4(U"\U0001F47E", 1);
        QTest::newRow("twenty invaders") << faces << true;
        QTest::newRow("tab") << "Ann\tLee" << false;
        QTest::newRow("line feed") << "Ann\nLee" << false;
        QTest::newRow("delete") << QString::fromUtf8("Ann\x7f") << false;
        QTest::newRow("C1 control") << QString::fromUcs4(U"Ann\u0085", 4) << false;
        QTest::newRow("right-to-left override") << QString::fromUcs4(U"Ann\u202Eeel", 7) << false;
        QTest::newRow("zero-width space") << QString::fromUcs4(U"An\u200Bn", 4) << false;
        QTest::newRow("byte-order mark") << QString::fromUcs4(U"An\uFEFFn", 4) << false;
        QTest::newRow("replacement character") << QString::fromUcs4(U"Ann\uFFFD", 4) << false;
        QTest::newRow("tag") << QString::fromUcs4(U"Ann\U000E0041", 4) << false;
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "Ann" << false;
    }
    void playerNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        QString reason;
        QCOMPARE(QtCheckPlayerName(name, &reason), taken);
        QCOMPARE(reason.isEmpty(), taken);
    }

    // The server's run as the player reads it.
    void verdicts_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QString>("text");
        QTest::newRow("live") << QByteArray(R"({"state": "verified", "score": 1230, "level": 3,
            "board": "live", "offline_reason": null})")
                              << "Ann's game verified: 1230 points, level 3, on the live board";
        QTest::newRow("offline")
            << QByteArray(R"({"state": "verified", "score": 40, "level": 1, "board": "offline",
                "offline_reason": "no session"})")
            << "Ann's game verified: 40 points, level 1, shown offline (no session)";
        QTest::newRow("diverged")
            << QByteArray(R"({"state": "diverged", "differs": {"tick": 300, "line": 45,
                "parts": ["cannon", "shot"]}})")
            << "Ann's game does not replay on the server: it differs at tick 300: cannon, shot";
        QTest::newRow("diverged, paused")
            << QByteArray(R"({"state": "diverged", "differs": {"tick": 900, "line": 0,
                "parts": [], "reason": "the game stands paused"}})")
            << "Ann's game does not replay on the server: it differs at tick 900 (the game "
               "stands paused)";
        QTest::newRow("refused") << QByteArray(R"({"state": "refused", "error": {"line": 3,
            "reason": "no host line"}})")
                                 << "Ann's game was refused: line 3: no host line";
    }
    void verdicts()
    {
        QFETCH(QByteArray, run);
        QFETCH(QString, text);
        QCOMPARE(QtRunVerdictText(QJsonDocument::fromJson(run).object(), QStringLiteral("Ann")),
                 text);
    }

    // An error answer's reason, the reader's line first when it gave one.
    void serverReasons()
    {
        QCOMPARE(QtServerReason(R"({"error": {"status": 400, "reason": "no host line",
            "line": 3}, "id": 12})"),
                 QStringLiteral("line 3: no host line"));
        QCOMPARE(QtServerReason(R"({"error": {"status": 429, "reason": "too many"}})"),
                 QStringLiteral("too many"));
        QCOMPARE(QtServerReason("<html>Bad Gateway</html>"), QString());
        QCOMPARE(QtRequestFailure(QNetworkReply::InternalServerError, QString(), 502,
                                  "<html>Bad Gateway</html>", 1000),
                 QStringLiteral("the server answered 502"));
        QCOMPARE(QtRequestFailure(QNetworkReply::OperationCanceledError, QString(), 0, QByteArray(),
                                  30000),
                 QStringLiteral("no answer within 30 s"));
    }
};

int RunQtScoreUnitsTests(int argc, char** argv)
{
    QtScoreUnitsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qt_scores_units_test.moc"
