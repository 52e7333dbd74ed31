// Message boxes, message beeps, error texts and string resources of the
// virtual-time host: boxes are recorded and answered without anyone looking.
#include <cstring>
#include <deque>
#include <mutex>

#include "hosts/virtual/records.h"
#include "resources/ui_resources.h"

namespace {

constexpr const char* DEFAULT_LAST_ERROR = "Access is denied.";

std::mutex boxMutex;
std::vector<VirtualMessageBoxRecord> boxes;
std::vector<unsigned> messageBeeps;
std::deque<int> queuedAnswers;
int defaultAnswer = HOST_IDOK;
std::string lastErrorText = DEFAULT_LAST_ERROR;

// Copies a text into a caller's buffer, cut to fit, always terminated.
int CopyText(const char* text, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    size_t length = std::strlen(text);
    if (length > static_cast<size_t>(size) - 1)
        length = static_cast<size_t>(size) - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

} // namespace

int Host_MessageBox(HostWindow owner, const char* text, const char* caption, unsigned style)
{
    std::lock_guard<std::mutex> lock(boxMutex);
    boxes.push_back(
        VirtualMessageBoxRecord{text ? text : "", caption ? caption : "", style, owner});
    if (queuedAnswers.empty())
        return defaultAnswer;
    const int answer = queuedAnswers.front();
    queuedAnswers.pop_front();
    return answer;
}

void Host_MessageBeep(unsigned type)
{
    std::lock_guard<std::mutex> lock(boxMutex);
    messageBeeps.push_back(type);
}

void Host_LastErrorText(char* buffer, int size)
{
    std::lock_guard<std::mutex> lock(boxMutex);
    CopyText(lastErrorText.c_str(), buffer, size);
}

int Host_LoadString(int id, char* buffer, int size)
{
    const char* text = FindString(id);
    if (text == nullptr) {
        CopyText("", buffer, size);
        return 0;
    }
    return CopyText(text, buffer, size);
}

std::vector<VirtualMessageBoxRecord> VirtualMessageBoxes()
{
    std::lock_guard<std::mutex> lock(boxMutex);
    return boxes;
}

std::vector<unsigned> VirtualMessageBeeps()
{
    std::lock_guard<std::mutex> lock(boxMutex);
    return messageBeeps;
}

void VirtualQueueMessageBoxAnswer(int button)
{
    std::lock_guard<std::mutex> lock(boxMutex);
    queuedAnswers.push_back(button);
}

void VirtualSetDefaultMessageBoxAnswer(int button)
{
    std::lock_guard<std::mutex> lock(boxMutex);
    defaultAnswer = button;
}

void VirtualSetLastErrorText(const char* text)
{
    std::lock_guard<std::mutex> lock(boxMutex);
    lastErrorText = text ? text : "";
}

void VirtualResetMessageBoxes()
{
    std::lock_guard<std::mutex> lock(boxMutex);
    boxes.clear();
    messageBeeps.clear();
    queuedAnswers.clear();
    defaultAnswer = HOST_IDOK;
    lastErrorText = DEFAULT_LAST_ERROR;
}
