// Message boxes, message beeps and error texts of the virtual-time host: boxes are recorded and
// answered without anyone looking.
#include <cstdio>
#include <deque>
#include <mutex>

#include "hosts/virtual/records.h"

namespace {

constexpr const char* DEFAULT_LAST_ERROR = "Access is denied.";

// Guards every variable below it. Each function takes it once for its whole body, and the getters
// return copies made under it, so a caller can walk its list while further boxes and beeps arrive.
std::mutex boxMutex;
std::vector<VirtualMessageBoxRecord> boxes;
std::vector<unsigned> messageBeeps;
std::deque<int> queuedAnswers;
int defaultAnswer = HOST_IDOK;
std::string lastErrorText = DEFAULT_LAST_ERROR;

} // namespace

// Returns at once instead of waiting for a click. The box is recorded before an answer is chosen,
// so it is kept whichever answer it gets. With two answers queued, three boxes get the first, the
// second, then the default. Nothing checks that the style offers the button returned.
int Host_MessageBox(HostWindow owner, const char* text, const char* caption, unsigned style)
{
    std::lock_guard<std::mutex> lock(boxMutex);
    // A std::string cannot be built from a null pointer, so a null text or caption is recorded as
    // empty.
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

// Cuts the text to fit, terminator included: a size of 7 receives "Access" and its NUL.
void Host_LastErrorText(char* buffer, int size)
{
    std::lock_guard<std::mutex> lock(boxMutex);
    if (buffer != nullptr && size > 0)
        std::snprintf(buffer, static_cast<size_t>(size), "%s", lastErrorText.c_str());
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
