#include "tests/qt/score_server_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <csignal>

#include <sys/prctl.h>

namespace {

constexpr int START_MS = 30000;
constexpr int ANSWER_MS = 20000;

QString Beside(const char* program)
{
    return QCoreApplication::applicationDirPath() + u'/' + QString::fromLatin1(program);
}

} // namespace

bool QtScoreServerProcess::Start(const QStringList& extraArguments)
{
    const QString server = Beside("vorlax-scores"), sim = Beside("vorlax-sim");
    if (!QFileInfo(server).isExecutable() || !QFileInfo(sim).isExecutable()) {
        problem_ = QStringLiteral("vorlax-scores or vorlax-sim is not built beside the tests");
        return false;
    }
    QStringList arguments = {QStringLiteral("serve"),
                             QStringLiteral("--listen"),
                             QStringLiteral("127.0.0.1:0"),
                             QStringLiteral("--db"),
                             folder_.filePath(QStringLiteral("scores.db")),
                             QStringLiteral("--sim"),
                             sim};
    arguments += extraArguments;
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that dies takes its server with it.
    process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start(server, arguments);
    // Its first line once it accepts connections: "listening on HOST:PORT".
    const QDeadlineTimer deadline(START_MS);
    while (!process_.canReadLine() && process_.state() != QProcess::NotRunning &&
           !deadline.hasExpired())
        process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    const QString line = QString::fromUtf8(process_.readLine()).trimmed();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^listening on ([0-9.]+):([0-9]+)$")).match(line);
    if (!match.hasMatch()) {
        problem_ = QStringLiteral("the score server did not start: \"%1\"").arg(line);
        return false;
    }
    url_ = QUrl(QStringLiteral("http://%1:%2").arg(match.captured(1), match.captured(2)));
    return true;
}

QtScoreServerProcess::~QtScoreServerProcess()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

QByteArray QtScoreServerProcess::GetBytes(const QString& path, int* status) const
{
    QNetworkAccessManager manager;
    QUrl url = url_;
    const qsizetype question = path.indexOf(u'?');
    url.setPath(path.left(question));
    if (question >= 0)
        url.setQuery(path.mid(question + 1));
    QNetworkRequest request(url);
    request.setTransferTimeout(ANSWER_MS);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (status != nullptr)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray bytes = reply->readAll();
    delete reply;
    return bytes;
}

QJsonObject QtScoreServerProcess::Get(const QString& path, int* status) const
{
    return QJsonDocument::fromJson(GetBytes(path, status)).object();
}

QByteArray QtSimulatorRecording(const QString& script, int untilMs)
{
    QTemporaryDir folder;
    const QString scriptFile = folder.filePath(QStringLiteral("game.script"));
    const QString recording = folder.filePath(QStringLiteral("game.rec"));
    QFile out(scriptFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(script.toUtf8()) < 0)
        return QByteArray();
    out.close();
    QProcess sim;
    sim.start(Beside("vorlax-sim"),
              {QStringLiteral("--script"), scriptFile, QStringLiteral("--until"),
               QString::number(untilMs), QStringLiteral("--record"), recording});
    if (!sim.waitForFinished(60000) || sim.exitCode() != 0)
        return QByteArray();
    QFile in(recording);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}
