/*
 * Keeps named byte values in a per-user QSettings store, addressed by registry-style key paths.
 * Reading and writing each open a store of their own, enter the group that QtSettingsGroup derives
 * from the path, and delete the store before returning. When the store refuses a write, the reason
 * goes to QtSetLastErrorText on the calling thread; a failed read reports through its return code
 * alone.
 */
#include "hosts/qt/settings.h"

#include <QByteArray>
#include <QSettings>
#include <QVariant>

#include <cerrno>
#include <cstring>

#include "hosts/qt/last_error.h"
#include "platform/host.h"
#include "resources/ids.h"

namespace {

QString Slashes(const char* path)
{
    // QSettings separates nested groups with a slash, so A\B becomes group B inside A.
    return QString::fromLatin1(path).replace(u'\\', u'/');
}

// User scope, native format: on Linux ~/.config/Brenmoor/VRX.conf.
QSettings* OpenStore()
{
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                         QString::fromLatin1(SETTINGS_MAKER),
                         QString::fromLatin1(SETTINGS_PROGRAM));
}

QString StatusText(const QSettings& store)
{
    const char* what = store.status() == QSettings::FormatError ? "format error" : "access error";
    // With errno at 0 the reason falls back to EACCES, so the message never reports success as the
    // cause.
    return QStringLiteral("The settings file %1 cannot be written (%2: %3).")
        .arg(store.fileName(), QString::fromLatin1(what),
             QString::fromLocal8Bit(std::strerror(errno ? errno : EACCES)));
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

int Host_WriteSetting(const char* keyPath, const char* name, const char* data, int size)
{
    if (name == nullptr || data == nullptr || size < 0)
        return HOST_SETTING_FAILED;
    QSettings* store = OpenStore();
    if (!store->isWritable()) {
        QtSetLastErrorText(StatusText(*store));
        delete store;
        return HOST_SETTING_NO_KEY;
    }
    const QString group = QtSettingsGroup(keyPath);
    if (!group.isEmpty())
        store->beginGroup(group);
    // The data as stored, its terminating NUL included, so that a read gives
    // back the byte count the registry would.
    store->setValue(QString::fromLatin1(name), QByteArray(data, size));
    // setValue changes only memory; syncing first makes status() tell whether the file was really
    // written.
    store->sync();
    const bool written = store->status() == QSettings::NoError;
    if (!written)
        QtSetLastErrorText(StatusText(*store));
    delete store;
    return written ? HOST_SETTING_OK : HOST_SETTING_FAILED;
}

// On entry *size is the buffer's capacity, on success the bytes copied; a failure leaves it and
// the buffer untouched.
int Host_ReadSetting(const char* keyPath, const char* name, char* buffer, int* size)
{
    if (name == nullptr || buffer == nullptr || size == nullptr || *size < 0)
        return HOST_SETTING_FAILED;
    QSettings* store = OpenStore();
    const QString group = QtSettingsGroup(keyPath);
    if (!group.isEmpty())
        store->beginGroup(group);
    // Asked while the group is still open: a group with neither values nor subgroups counts as a
    // missing key, otherwise only the name is missing.
    const bool noKey = store->childKeys().isEmpty() && store->childGroups().isEmpty();
    const QVariant value = store->value(QString::fromLatin1(name));
    delete store;
    if (!value.isValid())
        return noKey ? HOST_SETTING_NO_KEY : HOST_SETTING_FAILED;
    // A value typed in by hand reads as text, without a NUL: the layer
    // terminates it.
    const QByteArray bytes =
        value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toLatin1();
    // An exact fit is accepted: 8 bytes go into a capacity of 8, while 9 fail with nothing copied.
    if (bytes.size() > *size)
        return HOST_SETTING_FAILED; // longer than the buffer
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    *size = static_cast<int>(bytes.size());
    return HOST_SETTING_OK;
}
