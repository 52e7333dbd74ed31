// The tone ring, the tone thread and the two ways of making a tone.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int TONE_RING_SIZE = 50;

struct ToneRequest {
    int frequency; // Hz, 0 a rest
    int duration;  // ms
};

extern ToneRequest toneQueue[TONE_RING_SIZE];
extern std::atomic<int> toneRunFlag;
extern int toneThreadSlot;

// The three values of the game record that the tone thread reads without
// the game lock: the sound option and the ring's write and read indices. The
// record is the game's; it hands the layer these before any tone is queued.
// Until then sound counts as off.
void Kob_BindToneRing(std::atomic<int16_t>* soundOn, std::atomic<int16_t>* write,
                      std::atomic<int16_t>* read);

int QueueTone(int frequency, int duration);
int StartTones(int window);
int StopTones(int window);
unsigned ToneThread(void*);

void Kob_PlayTone(int frequency, int duration);
void Kob_SpeakerOn(int frequency);
void Kob_SpeakerOff();
void Kob_SilenceSpeaker();
int Kob_PortIn(int port);
void Kob_PortOut(int port, int value);
