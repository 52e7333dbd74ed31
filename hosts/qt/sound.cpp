// The speaker through Qt Multimedia: the ports go to the emulated interval
// timer, whose square wave an audio output plays. Without an audio device
// the game runs silently.
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QTimer>

#include <chrono>
#include <thread>

#include "hosts/qt/delivery.h"
#include "hosts/qt/tone_source.h"
#include "platform/host.h"

namespace {

// About 30 ms of samples ahead of the speaker: short enough that a 10 ms
// note is heard on time.
constexpr int BUFFER_BYTES = QT_TONE_SAMPLE_RATE * 2 * 30 / 1000;
// How often the output is topped up.
constexpr int FEED_MS = 5;

QtToneSource& Source()
{
    static QtToneSource source;
    return source;
}

QAudioSink* sink = nullptr;
QIODevice* output = nullptr;
QTimer* feeder = nullptr;

void StopQuietly()
{
    Source().SetListening(false);
    output = nullptr;
    if (feeder != nullptr) {
        feeder->stop();
        feeder->deleteLater();
        feeder = nullptr;
    }
    if (sink != nullptr) {
        QAudioSink* gone = sink;
        sink = nullptr;
        gone->deleteLater();
    }
}

// The output is written to rather than left to pull: Qt's PulseAudio output
// in pull mode asks for whole 20 ms periods only, and with a buffer this
// short it never fills the server's prebuffer, so it would never start.
void Feed()
{
    if (sink == nullptr || output == nullptr)
        return;
    char samples[BUFFER_BYTES];
    qint64 room = sink->bytesFree();
    room -= room % 2;
    if (room <= 0)
        return;
    if (room > static_cast<qint64>(sizeof samples))
        room = sizeof samples;
    const qint64 made = Source().read(samples, room);
    if (made > 0)
        output->write(samples, made);
}

QtMessageHandler previousHandler = nullptr;

// Qt Multimedia warns when it finds no sound server; the game is silent then,
// and says nothing about it.
void QuietAboutNoServer(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("PulseAudioService:")))
        return;
    if (previousHandler != nullptr)
        previousHandler(type, context, text);
}

QAudioDevice FindOutput()
{
    previousHandler = qInstallMessageHandler(QuietAboutNoServer);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    qInstallMessageHandler(previousHandler);
    return device;
}

} // namespace

void QtStartSound()
{
    static bool started = false;
    if (started || QCoreApplication::instance() == nullptr)
        return;
    started = true;
    const QAudioDevice device = FindOutput();
    if (device.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(QT_TONE_SAMPLE_RATE);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return;
    sink = new QAudioSink(device, format, QCoreApplication::instance());
    sink->setBufferSize(BUFFER_BYTES);
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [](QAudio::State state) {
        if (state == QAudio::StoppedState && sink != nullptr && sink->error() != QAudio::NoError)
            StopQuietly();
    });
    Source().open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    output = sink->start();
    if (output == nullptr) {
        StopQuietly();
        return;
    }
    Source().SetListening(true);
    feeder = new QTimer(sink);
    feeder->setTimerType(Qt::PreciseTimer);
    QObject::connect(feeder, &QTimer::timeout, feeder, Feed);
    feeder->start(FEED_MS);
}

// Not used while the platform reports "not NT"; kept whole all the same.
void Host_Beep(int frequency, int duration)
{
    Source().SpeakerChanged(frequency > 0 ? frequency : 0.0);
    if (duration > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(duration));
    Source().SpeakerChanged(KobPit_Frequency());
}

int Host_PortIn(int port)
{
    return KobPit_In(port);
}

void Host_PortOut(int port, int value)
{
    KobPit_Out(port, value);
    Source().SpeakerChanged(KobPit_Frequency());
}
