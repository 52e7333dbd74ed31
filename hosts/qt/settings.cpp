// The settings store: QSettings in its native format, one file. A save is
// kept in memory value by value and written as one new file that replaces
// the old one (QtCommitSettings), so a kill at any moment leaves the old set
// or the new one. QSettings writes a file per sync, and says nothing of why
// one failed: the new file's text is made by QSettings in a private
// scratch folder, and written here, with the system's own reason when it
// cannot be. The file is looked at before QSettings reads it: a FIFO would
// block the read and a huge file would be read whole.
#include "hosts/qt/settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "hosts/qt/last_error.h"
#include "platform/host.h"
#include "resources/ids.h"

namespace {

// As the simulator's settings file: far beyond the game's eight values.
constexpr qint64 STORE_LIMIT_BYTES = 64 * 1024;

struct PendingValue {
    QString group;
    QString name;
    QByteArray bytes;
};
// The values of the save under way, in the order written. Window thread.
std::vector<PendingValue> pending;

QString Slashes(const char* path)
{
    // QSettings separates nested groups with a slash, so A\B becomes group B inside A.
    return QString::fromLatin1(path).replace(u'\\', u'/');
}

// The user's own file, as QSettings's native format and user scope name it
// (~/.config/Brenmoor/VRX.conf), without the fallbacks beside it (the
// maker's file, the system's): the registry key has none, and each would be
// read unlooked-at.
std::unique_ptr<QSettings> OpenStore()
{
    return std::make_unique<QSettings>(QtSettingsFileName(), QSettings::IniFormat);
}

QString Reason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code != 0 ? code : EIO));
}

const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISCHR(mode))
        return "a character device";
    return "something else";
}

// Why the store's file cannot be read or replaced, or empty when it can (a
// missing file is an empty store). Looked at without opening it.
QString StoreFileFault(const QString& path)
{
    struct stat status;
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT ? QString() : Reason(errno);
    if (!S_ISREG(status.st_mode))
        return QString::fromLatin1(KindOf(status.st_mode)) + QStringLiteral(", not a regular file");
    if (status.st_size > STORE_LIMIT_BYTES)
        return QStringLiteral("larger than the limit of %1 KiB").arg(STORE_LIMIT_BYTES / 1024);
    return QString();
}

const PendingValue* FindPending(const QString& group, const QString& name)
{
    for (const PendingValue& value : pending) {
        if (value.group == group && value.name == name)
            return &value;
    }
    return nullptr;
}

// A value as stored: what the host wrote is a byte array; one typed in by
// hand reads as text, a number as its digits. A list, or anything else
// QSettings makes of the text, is not a value the game could have stored.
bool StoredBytes(const QVariant& value, QByteArray* bytes)
{
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        *bytes = value.toByteArray();
        return true;
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        *bytes = value.toString().toLatin1();
        return true;
    default:
        return false;
    }
}

// The new file's text: the old file with the pending values set, written
// by QSettings into a scratch copy. False with `error` set when it cannot.
bool NewFileText(const QString& path, QByteArray* text, QString* error)
{
    // The user's runtime folder is in memory where there is one: a full disk
    // leaves room there, and the failure is then the file's own.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString base = QFileInfo(runtime).isDir() ? runtime : QDir::tempPath();
    const QTemporaryDir scratch(base + QStringLiteral("/vorlax-settings-XXXXXX"));
    if (!scratch.isValid()) {
        *error = QStringLiteral("no scratch folder (%1)").arg(scratch.errorString());
        return false;
    }
    const QString copy = scratch.filePath(QStringLiteral("VRX.conf"));
    if (QFileInfo::exists(path) && !QFile::copy(path, copy)) {
        QFile old(path);
        *error = old.open(QIODevice::ReadOnly) ? QStringLiteral("the old file cannot be copied")
                                               : old.errorString();
        return false;
    }
    {
        QSettings store(copy, QSettings::IniFormat);
        for (const PendingValue& value : pending) {
            if (!value.group.isEmpty())
                store.beginGroup(value.group);
            store.setValue(value.name, value.bytes);
            if (!value.group.isEmpty())
                store.endGroup();
        }
        store.sync();
        if (store.status() != QSettings::NoError) {
            *error = QStringLiteral("its new text cannot be made in %1").arg(scratch.path());
            return false;
        }
    }
    QFile made(copy);
    if (!made.open(QIODevice::ReadOnly)) {
        *error = made.errorString();
        return false;
    }
    *text = made.readAll();
    return true;
}

// The new file beside the old one, flushed to the disk, renamed over it.
bool ReplaceFile(const QString& path, const QByteArray& text, QString* error)
{
    if (!QDir().mkpath(QFileInfo(path).path())) {
        *error = QStringLiteral("its folder %1 cannot be made").arg(QFileInfo(path).path());
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (file.write(text) != text.size() || !file.flush()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (fsync(file.handle()) != 0) {
        *error = Reason(errno);
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    const int folder =
        open(QFile::encodeName(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

int CommitPending()
{
    if (pending.empty())
        return HOST_SETTING_OK;
    const QString path = QtSettingsFileName();
    QString error = StoreFileFault(path);
    QByteArray text;
    const bool written =
        error.isEmpty() && NewFileText(path, &text, &error) && ReplaceFile(path, text, &error);
    pending.clear();
    if (written)
        return HOST_SETTING_OK;
    QtSetLastErrorText(
        QStringLiteral("The settings file %1 cannot be written: %2.").arg(path, error));
    return HOST_SETTING_FAILED;
}

} // namespace

QString QtSettingsGroup(const char* keyPath)
{
    if (keyPath == nullptr || std::strcmp(keyPath, SETTINGS_KEY_PATH) == 0)
        return QString();
    const size_t company = std::strlen(SETTINGS_MAKER_KEY);
    if (std::strncmp(keyPath, SETTINGS_MAKER_KEY, company) == 0)
        return Slashes(keyPath + company);
    return Slashes(keyPath);
}

QString QtSettingsFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           QString::fromLatin1(SETTINGS_MAKER) + u'/' + QString::fromLatin1(SETTINGS_PROGRAM) +
           QStringLiteral(".conf");
}

bool QtSettingsFileUsable(QString* error)
{
    const QString fault = StoreFileFault(QtSettingsFileName());
    if (fault.isEmpty())
        return true;
    *error =
        QStringLiteral("cannot read the settings file %1: %2").arg(QtSettingsFileName(), fault);
    return false;
}

int QtCommitSettings()
{
    return CommitPending();
}

int Host_WriteSetting(const char* keyPath, const char* name, const char* data, int size)
{
    if (name == nullptr || data == nullptr || size < 0)
        return HOST_SETTING_FAILED;
    const QString group = QtSettingsGroup(keyPath);
    const QString key = QString::fromLatin1(name);
    // The data as stored, its terminating NUL included, so that a read gives
    // back the byte count the registry would.
    const QByteArray bytes(data, size);
    bool replaced = false;
    for (PendingValue& value : pending) {
        if (value.group == group && value.name == key) {
            value.bytes = bytes;
            replaced = true;
        }
    }
    if (!replaced)
        pending.push_back(PendingValue{group, key, bytes});
    Kob_SetSettingsCommit(QtCommitSettings);
    return HOST_SETTING_OK;
}

int Host_ReadSetting(const char* keyPath, const char* name, char* buffer, int* size)
{
    if (name == nullptr || buffer == nullptr || size == nullptr || *size < 0)
        return HOST_SETTING_FAILED;
    const QString group = QtSettingsGroup(keyPath);
    const QString key = QString::fromLatin1(name);
    QByteArray bytes;
    if (const PendingValue* kept = FindPending(group, key)) {
        bytes = kept->bytes;
    } else {
        // Reads are silent: a file that cannot be read is an empty store here
        // (the program refused it at start).
        if (!StoreFileFault(QtSettingsFileName()).isEmpty())
            return HOST_SETTING_NO_KEY;
        const std::unique_ptr<QSettings> store = OpenStore();
        if (!group.isEmpty())
            store->beginGroup(group);
        const bool noKey = store->childKeys().isEmpty() && store->childGroups().isEmpty();
        const QVariant value = store->value(key);
        if (!value.isValid())
            return noKey ? HOST_SETTING_NO_KEY : HOST_SETTING_FAILED;
        if (!StoredBytes(value, &bytes))
            return HOST_SETTING_FAILED;
    }
    if (bytes.size() > *size)
        return HOST_SETTING_FAILED; // longer than the buffer
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    *size = static_cast<int>(bytes.size());
    return HOST_SETTING_OK;
}
