#include "tests/qt/qt_stored_values.h"

#include "resources/ids.h"
#include <QSettings>
#include <QString>

namespace {

QSettings UserStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromLatin1(SETTINGS_MAKER), QString::fromLatin1(SETTINGS_PROGRAM));
}

} // namespace

QByteArray QtStoredBytes(const char* name)
{
    return UserStore().value(QString::fromLatin1(name)).toByteArray();
}

void QtStore(const char* name, const QByteArray& bytes)
{
    QSettings store = UserStore();
    if (bytes.isEmpty())
        store.remove(QString::fromLatin1(name));
    else
        store.setValue(QString::fromLatin1(name), bytes);
}
