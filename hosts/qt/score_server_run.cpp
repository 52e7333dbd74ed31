#include "hosts/qt/score_server_run.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hosts/qt/score_client.h"
#include "hosts/qt/score_command_line.h"
#include "hosts/qt/score_server_address.h"
#include "platform/host.h"
#include "resources/ids.h"

namespace {

constexpr const char* SCORE_SERVER_SETTING = "ScoreServer";
constexpr int EXIT_BAD_SCORES = 2; // as the shell's bad command line

int Refuse(const QString& error)
{
    const QByteArray text = error.toLocal8Bit();
    std::fprintf(stderr, "vorlax: %s\n", text.constData());
    std::fflush(stderr);
    Host_MessageBox(nullptr, error.toLatin1().constData(), "Erreur", 0x10);
    return EXIT_BAD_SCORES;
}

// Empty when not stored (or not readable: then there is nothing to use).
QString StoredAddress()
{
    char buffer[1024];
    int size = static_cast<int>(sizeof buffer);
    if (Host_ReadSetting(SETTINGS_KEY_PATH, SCORE_SERVER_SETTING, buffer, &size) != HOST_SETTING_OK)
        return QString();
    while (size > 0 && buffer[size - 1] == '\0')
        --size; // written through the layer, the terminator is stored too
    return QString::fromUtf8(buffer, size).trimmed();
}

} // namespace

int QtRunWithScoreServer(int argc, const char* const* argv, const QtShellRun& run)
{
    QtScoreCommandLine line;
    std::string error;
    if (!QtTakeScoreOptions(argc, argv, &line, &error))
        return Refuse(QString::fromStdString(error));
    QUrl base;
    QString problem;
    if (line.scoresGiven) {
        QString why;
        if (!QtScoreServerAddress(QString::fromLocal8Bit(line.scores.c_str()), &base, &why))
            return Refuse(QStringLiteral("option --scores: ") + why);
    } else if (!line.noGame) {
        const QString stored = StoredAddress();
        QString why;
        if (!stored.isEmpty() && !QtScoreServerAddress(stored, &base, &why))
            problem = QStringLiteral("The stored ScoreServer value is not used: ") + why;
    }
    std::unique_ptr<QTemporaryDir> scratch;
    if (base.isValid() && !line.noGame && !line.shellRecords) {
        // A folder of its own (mode 700), so the file's name is ours alone.
        scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                  QStringLiteral("/vorlax-scores-XXXXXX"));
        if (scratch->isValid()) {
            line.passedOn.emplace_back("--record");
            line.passedOn.push_back(
                QDir::toNativeSeparators(scratch->filePath(QStringLiteral("game.rec")))
                    .toLocal8Bit()
                    .toStdString());
        } else {
            problem = QStringLiteral("No temporary folder for the recording (%1): games are "
                                     "not submitted")
                          .arg(scratch->errorString());
            base = QUrl();
        }
    }
    std::unique_ptr<QtScoreClient> client;
    if (!line.noGame && (base.isValid() || !problem.isEmpty())) {
        client = std::make_unique<QtScoreClient>(base, problem);
        QtInstallScoreClient(client.get());
    }
    std::vector<const char*> arguments;
    for (const std::string& argument : line.passedOn)
        arguments.push_back(argument.c_str());
    arguments.push_back(nullptr);
    const int code = run(static_cast<int>(line.passedOn.size()), arguments.data());
    QtInstallScoreClient(nullptr);
    client.reset();
    scratch.reset(); // the recording goes with its folder
    return code;
}
