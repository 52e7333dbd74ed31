// Sound in the virtual-time host: the beep service is recorded and takes its
// full duration in virtual time; ports go to the emulated interval timer.
#include <mutex>

#include "hosts/virtual/records.h"
#include "hosts/virtual/threads.h"
#include "platform/host.h"

namespace {

std::mutex soundMutex;
std::vector<VirtualBeepRecord> beeps;
std::vector<VirtualPortRecord> portAccesses;

} // namespace

void Host_Beep(int frequency, int duration)
{
    {
        std::lock_guard<std::mutex> lock(soundMutex);
        beeps.push_back(VirtualBeepRecord{VirtualScheduler_Now(), frequency, duration});
    }
    // A rest lasts as long as a tone.
    Host_Sleep(duration);
}

int Host_PortIn(int port)
{
    const int value = KobPit_In(port);
    std::lock_guard<std::mutex> lock(soundMutex);
    portAccesses.push_back(VirtualPortRecord{VirtualScheduler_Now(), port, value, false});
    return value;
}

void Host_PortOut(int port, int value)
{
    KobPit_Out(port, value);
    std::lock_guard<std::mutex> lock(soundMutex);
    portAccesses.push_back(VirtualPortRecord{VirtualScheduler_Now(), port, value & 0xFF, true});
}

std::vector<VirtualBeepRecord> VirtualBeeps()
{
    std::lock_guard<std::mutex> lock(soundMutex);
    return beeps;
}

std::vector<VirtualPortRecord> VirtualPortAccesses()
{
    std::lock_guard<std::mutex> lock(soundMutex);
    return portAccesses;
}

void VirtualResetSound()
{
    {
        std::lock_guard<std::mutex> lock(soundMutex);
        beeps.clear();
        portAccesses.clear();
    }
    KobPit_Reset();
}
