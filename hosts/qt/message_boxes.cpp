// Message boxes, beeps and the last error's text. A box waits only where
// someone can answer it: with no display (the offscreen and minimal
// platforms) or once the session is ending, it is answered at once, as its
// escape button would answer it (what it says is on standard error too).
#include "hosts/qt/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/qt/delivery.h"
#include "hosts/qt/last_error.h"
#include "hosts/qt/main_window.h"
#include "hosts/qt/session_end.h"
#include "hosts/qt/window_thread.h"
#include "platform/host.h"

namespace {

// Kept per thread, so a text set on one thread is not seen by Host_LastErrorText on another.
thread_local std::string lastErrorText;

struct ShownBox {
    QMessageBox* box;
    int escape; // the answer its escape button gives
};
// The boxes up now, innermost last. Window thread.
std::vector<ShownBox> shownBoxes;

bool NobodyCanAnswer()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") ||
           QtSessionEnds();
}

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
    const QMessageBox::StandardButton escape = withCancel ? QMessageBox::Cancel : QMessageBox::Ok;
    if (NobodyCanAnswer())
        return escape == QMessageBox::Ok ? HOST_IDOK : HOST_IDCANCEL;
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(escape);
    QtMainWindowLosesKeyboard(owner);
    shownBoxes.push_back(ShownBox{&box, escape});
    const int answer = box.exec();
    shownBoxes.pop_back();
    return answer == QMessageBox::Ok ? HOST_IDOK : HOST_IDCANCEL;
}

} // namespace

void QtCloseMessageBoxes()
{
    for (const ShownBox& shown : shownBoxes)
        shown.box->done(shown.escape);
}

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
