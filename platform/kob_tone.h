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
