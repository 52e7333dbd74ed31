// Message boxes, beeps and the last error's text.
#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <string>

#include "hosts/qt/delivery.h"
#include "hosts/qt/last_error.h"
#include "hosts/qt/main_window.h"
#include "hosts/qt/window_thread.h"
#include "platform/host.h"

namespace {

// Kept per thread, so a text set on one thread is not seen by Host_LastErrorText on another.
thread_local std::string lastErrorText;

QMessageBox::Icon IconOf(unsigned style)
{
    // Bits 4 to 7 choose the icon and the low four bits the buttons: 0x31 gives Warning here and
    // OK with Cancel in ShowBox.
    switch (style & 0xF0) {
    case 0x10:
        return QMessageBox::Critical;
    case 0x20:
        return QMessageBox::Question;
    case 0x30:
        return QMessageBox::Warning;
    case 0x40:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int ShowBox(QWidget* owner, const QString& text, const QString& caption, unsigned style)
{
    const bool withCancel = (style & 0x0F) == 1; // OK and Cancel
    QMessageBox box(IconOf(style), caption, text,
                    withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, owner);
    box.setDefaultButton(QMessageBox::Ok);
    // Escape or closing the box counts as this button, so a box with OK alone still answers
    // HOST_IDOK.
    box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::Ok);
    QtMainWindowLosesKeyboard(owner);
    return box.exec() == QMessageBox::Ok ? HOST_IDOK : HOST_IDCANCEL;
}

} // namespace

void QtSetLastErrorText(const QString& text)
{
    lastErrorText = text.toLocal8Bit().toStdString();
}

int Host_MessageBox(HostWindow owner, const char* text, const char* caption, unsigned style)
{
    if (QApplication::instance() == nullptr)
        return HOST_IDCANCEL;
    int answer = HOST_IDCANCEL;
    const QString message = QString::fromLatin1(text ? text : "");
    const QString title = QString::fromLatin1(caption ? caption : "");
    // The lambda writes the local answer by reference, so this relies on QtOnWindowThread
    // returning only after the box has closed.
    QtOnWindowThread([&] { answer = ShowBox(QtWidget(owner), message, title, style); });
    return answer;
}

void Host_MessageBeep(unsigned)
{
    if (QApplication::instance() == nullptr)
        return;
    QtOnWindowThread([] { QApplication::beep(); });
}

void Host_LastErrorText(char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return;
    // A text set on this thread wins over errno, which is consulted only while none is set.
    const std::string text =
        lastErrorText.empty() ? std::string(std::strerror(errno)) : lastErrorText;
    // Longer text is cut to leave room for the NUL: size 5 keeps four characters.
    std::strncpy(buffer, text.c_str(), static_cast<size_t>(size) - 1);
    buffer[size - 1] = '\0';
}
