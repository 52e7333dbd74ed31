// The real score server for the Qt host's tests: `vorlax-scores serve` on a
// free loopback port with a SQLite file of its own, started by the test and
// stopped when it goes; and blocking questions to it, asked outside a run.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

class QtScoreServerProcess {
public:
    // The programs beside the test's own; false (and why) when they are not
    // built or the server does not start.
    bool Start(const QStringList& extraArguments = {});
    ~QtScoreServerProcess();
    QString Problem() const { return problem_; }

    QUrl Url() const { return url_; } // http://127.0.0.1:PORT
    QString UrlText() const { return url_.toString(); }
    // GET, the answer's JSON object (empty on failure), within 20 s.
    QJsonObject Get(const QString& path, int* status = nullptr) const;
    QByteArray GetBytes(const QString& path, int* status = nullptr) const;

private:
    QTemporaryDir folder_;
    QProcess process_;
    QUrl url_;
    QString problem_;
};

// A finished game's recording made by the simulator beside the test:
// `script` lines run until the game is over (at the latest `untilMs`), with
// the recording ended there. Empty on failure.
QByteArray QtSimulatorRecording(const QString& script, int untilMs);
