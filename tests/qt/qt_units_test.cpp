// The host's pieces that need no window: key codes, the scale factor, the
// settings store's byte counts, the tone stream and playfield text.
#include <QSettings>
#include <QtTest>

#include <chrono>
#include <cstring>
#include <vector>

#include "hosts/qt/keys.h"
#include "hosts/qt/scale.h"
#include "hosts/qt/settings.h"
#include "hosts/qt/tone_source.h"
#include "platform/host.h"
#include "resources/ids.h"
#include "tests/qt/qt_tests.h"

namespace {

// Samples the stream gives for one read of `count` samples.
std::vector<int16_t> ReadSamples(QtToneSource& source, int count)
{
    std::vector<int16_t> samples(static_cast<size_t>(count));
    // The stream counts bytes and a sample is two of them, hence count * 2 going in and got / 2
    // coming out.
    const qint64 got = source.read(reinterpret_cast<char*>(samples.data()), count * 2);
    // A failed or empty read gives an empty vector, so callers see no samples rather than the
    // zeros the buffer was created with.
    samples.resize(got > 0 ? static_cast<size_t>(got / 2) : 0);
    return samples;
}

// Average distance between rising edges of the square wave, in samples.
double MeanPeriod(const std::vector<int16_t>& samples)
{
    // Only the first and last edge and their number are kept, as the mean needs nothing between
    // them. Edges at 10, 110 and 210 give (210 - 10) / (3 - 1) = 100.
    int first = -1, last = -1, edges = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        // Silence counts as low here, so a note that starts high after silence adds an edge at its
        // start; one that starts at index 0 does not, having no sample before it.
        if (samples[i - 1] <= 0 && samples[i] > 0) {
            if (first < 0)
                first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++edges;
        }
    }
    // One edge spans no period, so fewer than two give 0.0. Callers that divide by the result get
    // infinity, which fails their pitch comparison instead of passing it.
    return edges > 1 ? double(last - first) / (edges - 1) : 0.0;
}

// The tone stream's clock, moved by the tests alone: the notes last exactly
// what a test says, however busy the machine.
QtToneSource::Clock::time_point toneClock;
// Handed to each QtToneSource in place of a real clock, so the source sees time move only when
// Pass is called.
QtToneSource::Clock::time_point ToneClock()
{
    return toneClock;
}
// The clock is never set back between cases, so a test may rely on the time it passes itself but
// not on the clock's absolute value.
void Pass(std::chrono::milliseconds time)
{
    toneClock += time;
}

// Counts samples that are not zero. This measures a note's length because a square wave is either
// high or low while it sounds, and silence is zero.
int Sounding(const std::vector<int16_t>& samples)
{
    int count = 0;
    for (int16_t s : samples)
        count += s != 0;
    return count;
}

} // namespace

// QTest calls each slot ending in _data first and then runs the slot of the same name once for
// every row it added, so the column names and types must match the QFETCH lines.
class QtUnitsTest : public QObject {
    Q_OBJECT

private slots:
    void virtualKeys_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<int>("expected");
        // The expected values are Windows virtual-key codes, written as numbers so that the test
        // does not lean on the constants of the code it checks.
        QTest::newRow("left") << int(Qt::Key_Left) << false << 0x25;
        QTest::newRow("up") << int(Qt::Key_Up) << false << 0x26;
        QTest::newRow("right") << int(Qt::Key_Right) << false << 0x27;
        QTest::newRow("down") << int(Qt::Key_Down) << false << 0x28;
        QTest::newRow("space") << int(Qt::Key_Space) << false << 0x20;
        // Letters and digits have their upper-case ASCII value as code: A is 0x41 and 7 is 0x37.
        QTest::newRow("letter A") << int(Qt::Key_A) << false << 0x41;
        QTest::newRow("letter Z") << int(Qt::Key_Z) << false << 0x5A;
        QTest::newRow("digit 7") << int(Qt::Key_7) << false << 0x37;
        // The same Qt key as the row above; only the keypad flag moves it from 0x37 to 0x67.
        QTest::newRow("keypad 7") << int(Qt::Key_7) << true << 0x67;
        QTest::newRow("F1") << int(Qt::Key_F1) << false << 0x70;
        QTest::newRow("escape") << int(Qt::Key_Escape) << false << 0x1B;
        QTest::newRow("return") << int(Qt::Key_Return) << false << 0x0D;
        // Zero is the answer for a key that the mapping has no code for.
        QTest::newRow("no code") << int(Qt::Key_VolumeUp) << false << 0;
    }
    void virtualKeys()
    {
        QFETCH(int, qtKey);
        QFETCH(bool, keypad);
        QFETCH(int, expected);
        QCOMPARE(QtVirtualKey(qtKey, keypad), expected);
    }

    void playfieldScale_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("expected");
        QTest::newRow("small screen") << 800 << 600 << 1;
        QTest::newRow("1280x1024") << 1280 << 1024 << 2;
        QTest::newRow("full HD") << 1920 << 1050 << 2;
        QTest::newRow("4K") << 3840 << 2100 << 3;
        QTest::newRow("8K stays at the largest factor") << 7680 << 4300 << 3;
        // The width is that of the 1280x1024 row, so the lower height alone brings the factor from
        // 2 down to 1.
        QTest::newRow("just too low for 2") << 1280 << 950 << 1;
        // The factor never falls below 1 here, even when no room is reported at all.
        QTest::newRow("nothing available") << 0 << 0 << 1;
    }
    void playfieldScale()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, expected);
        QCOMPARE(QtChoosePlayfieldScale(width, height, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT, 20, 60),
                 expected);
    }

    void settingsGroup_data()
    {
        QTest::addColumn<QString>("keyPath");
        QTest::addColumn<QString>("group");
        const QString maker = QString::fromLatin1(SETTINGS_MAKER_KEY);
        // The program's own key is the store's root, hence the empty group. Keys beside it lose
        // the maker's prefix, and a path outside the maker's key is kept whole with its
        // backslashes turned into slashes.
        QTest::newRow("own key") << QString::fromLatin1(SETTINGS_KEY_PATH) << "";
        QTest::newRow("sibling") << maker + "Other"
                                 << "Other";
        QTest::newRow("below own") << QString::fromLatin1(SETTINGS_KEY_PATH) + "\\Sub"
                                   << QString::fromLatin1(SETTINGS_PROGRAM) + "/Sub";
        QTest::newRow("elsewhere") << "Software\\Elsewhere"
                                   << "Software/Elsewhere";
    }
    void settingsGroup()
    {
        QFETCH(QString, keyPath);
        QFETCH(QString, group);
        QCOMPARE(QtSettingsGroup(keyPath.toLatin1().constData()), group);
    }

    // The registry's byte counts: data and NUL written, the same count read,
    // a value longer than the buffer refused rather than cut.
    void settingsKeepBytes_data()
    {
        QTest::addColumn<QString>("keyPath");
        QTest::addColumn<QByteArray>("data");
        const QString own = QString::fromLatin1(SETTINGS_KEY_PATH);
        const QString other = QString::fromLatin1(SETTINGS_MAKER_KEY) + "Other";
        // The explicit size takes in the literal's closing NUL: seven characters and the NUL make
        // 8. The "xyz" row leaves it out, so a store that added or expected a NUL by itself would
        // fail there.
        QTest::newRow("score, %7d and its NUL") << own << QByteArray("      0", 8);
        QTest::newRow("one digit") << own << QByteArray("1", 2);
        QTest::newRow("other key") << other << QByteArray("abc", 4);
        QTest::newRow("no NUL") << own << QByteArray("xyz", 3);
    }
    void settingsKeepBytes()
    {
        QFETCH(QString, keyPath);
        QFETCH(QByteArray, data);
        const QByteArray path = keyPath.toLatin1();
        // The row's tag serves as the value's name, so rows that share a key do not overwrite each
        // other.
        const char* name = QTest::currentDataTag();
        QCOMPARE(Host_WriteSetting(path, name, data.constData(), int(data.size())),
                 int(HOST_SETTING_OK));

        char buffer[16];
        // Filled with a non-zero byte so that a NUL the read failed to copy shows up as x instead
        // of passing by luck.
        std::memset(buffer, 'x', sizeof buffer);
        // Goes in as the buffer's capacity and comes back as the number of bytes stored.
        int size = sizeof buffer;
        QCOMPARE(Host_ReadSetting(path, name, buffer, &size), int(HOST_SETTING_OK));
        QCOMPARE(QByteArray(buffer, size), data);

        // One byte too few, 7 for the 8-byte score, although the buffer itself has room: the
        // stated size must decide, not the memory behind it.
        size = int(data.size()) - 1;
        QVERIFY(Host_ReadSetting(path, name, buffer, &size) != HOST_SETTING_OK);
    }

    void settingsMissingValue()
    {
        char buffer[8];
        int size = sizeof buffer;
        // Two ways to miss are covered: a key that was never written, and an unknown name under
        // the program's own key.
        const QByteArray nowhere = QByteArray(SETTINGS_MAKER_KEY) + "Nowhere";
        QVERIFY(Host_ReadSetting(nowhere.constData(), SETTING_SPEED, buffer, &size) !=
                HOST_SETTING_OK);
        QVERIFY(Host_ReadSetting(SETTINGS_KEY_PATH, "NOSUCH", buffer, &size) != HOST_SETTING_OK);
    }

    // A note shorter than the output's read-ahead still sounds whole, at its
    // pitch, and nothing sounds once the speaker is off.
    void toneSourcePlaysShortNotesWhole_data()
    {
        QTest::addColumn<double>("frequency");
        QTest::addColumn<int>("milliseconds");
        QTest::newRow("march 280 Hz, 10 ms") << 280.0 << 10;
        QTest::newRow("march 220 Hz, 10 ms") << 220.0 << 10;
        QTest::newRow("fire 340 Hz, 20 ms") << 340.0 << 20;
        QTest::newRow("explosion 100 Hz, 50 ms") << 100.0 << 50;
    }
    void toneSourcePlaysShortNotesWhole()
    {
        QFETCH(double, frequency);
        QFETCH(int, milliseconds);
        QtToneSource source(ToneClock);
        QVERIFY(source.open(QIODevice::ReadOnly));
        // Must come before the first note, because notes made while nobody listens are thrown
        // away.
        source.SetListening(true);
        // Holds before any note was started: a silent stream still offers data.
        QVERIFY(source.bytesAvailable() > 0);
        source.SpeakerChanged(frequency);
        Pass(std::chrono::milliseconds(milliseconds));
        source.SpeakerChanged(0.0);
        // Read only afterwards: the whole note happened between two reads.
        const std::vector<int16_t> samples = ReadSamples(source, QT_TONE_SAMPLE_RATE / 4);
        // Multiplied before dividing to keep the integer exact: at a rate of 44100, 10 ms would be
        // 441 samples. The checks below allow one sample either way for rounding.
        const int expected = QT_TONE_SAMPLE_RATE * milliseconds / 1000;
        QVERIFY2(Sounding(samples) >= expected - 1, "the note was cut short");
        QVERIFY2(Sounding(samples) <= expected + 1, "the note went on too long");
        const double period = MeanPeriod(samples);
        // Keeps the division below from zero. The leanest row, 220 Hz for 10 ms, holds 2.2
        // periods, just enough for the two edges MeanPeriod needs.
        QVERIFY(period > 0.0);
        // Edges fall on whole samples, so the pitch is only near the one asked for; 3% of 280 Hz
        // is 8.4 Hz.
        QVERIFY(qAbs(QT_TONE_SAMPLE_RATE / period - frequency) < frequency * 0.03);
        // The earlier read covered a quarter of a second, longer than the longest note, so all
        // that follows must be silence.
        QCOMPARE(Sounding(ReadSamples(source, 4410)), 0);
    }

    void toneSourcePlaysNotesInOrder()
    {
        QtToneSource source(ToneClock);
        QVERIFY(source.open(QIODevice::ReadOnly));
        source.SetListening(true);
        for (double frequency : {280.0, 240.0, 230.0, 220.0}) {
            // A new frequency ends the note before it, with no speaker-off between them, so the
            // four notes leave no gap.
            source.SpeakerChanged(frequency);
            Pass(std::chrono::milliseconds(30));
        }
        source.SpeakerChanged(0.0);
        const std::vector<int16_t> samples = ReadSamples(source, QT_TONE_SAMPLE_RATE);
        // Back to back, each at its own pitch.
        const int noteSamples = QT_TONE_SAMPLE_RATE * 30 / 1000;
        const double expected[] = {280.0, 240.0, 230.0, 220.0};
        // Counting from 0 also requires the first note to start at the first sample read, with no
        // silence ahead of it.
        int offset = 0;
        for (double frequency : expected) {
            // The middle half of each note: an edge at either end of it may
            // belong to its neighbour.
            const std::vector<int16_t> slice(samples.begin() + offset + noteSamples / 4,
                                             samples.begin() + offset + noteSamples * 3 / 4);
            // The slice of a 30 ms note is 15 ms long, which at 220 Hz is 3.3 periods and so
            // enough edges to average.
            const double measured = QT_TONE_SAMPLE_RATE / MeanPeriod(slice);
            // The tolerance of 6 Hz is below the 10 Hz between the closest notes, so a note played
            // in its neighbour's place fails.
            QVERIFY2(qAbs(measured - frequency) < 6.0,
                     qPrintable(QString("%1 Hz heard for %2 Hz").arg(measured).arg(frequency)));
            offset += noteSamples;
        }
    }

    // Notes that ended while the output took nothing are not played late.
    void toneSourceDropsStaleNotes()
    {
        QtToneSource source(ToneClock);
        QVERIFY(source.open(QIODevice::ReadOnly));
        source.SetListening(true);
        source.SpeakerChanged(280.0);
        Pass(std::chrono::milliseconds(10));
        source.SpeakerChanged(0.0);
        // Nothing is read during this time, so the first note is long over before the output asks
        // for samples again.
        Pass(std::chrono::milliseconds(400));
        source.SpeakerChanged(240.0);
        Pass(std::chrono::milliseconds(10));
        source.SpeakerChanged(0.0);
        const std::vector<int16_t> samples = ReadSamples(source, QT_TONE_SAMPLE_RATE / 10);
        // A hundredth of the rate is the 10 ms of one note. At 44100 the two bounds would be 396
        // and 882 samples.
        QVERIFY(Sounding(samples) >= QT_TONE_SAMPLE_RATE / 100 * 9 / 10);
        QVERIFY(Sounding(samples) <= QT_TONE_SAMPLE_RATE / 100 * 2);
        // Tells which note was heard: the stale one at 280 Hz would be 40 Hz off.
        QVERIFY(qAbs(QT_TONE_SAMPLE_RATE / MeanPeriod(samples) - 240.0) < 6.0);
    }

    void toneSourceKeepsNothingWhenNobodyListens()
    {
        QtToneSource source(ToneClock);
        QVERIFY(source.open(QIODevice::ReadOnly));
        source.SpeakerChanged(220.0);
        Pass(std::chrono::milliseconds(10));
        source.SpeakerChanged(0.0);
        // Listening starts with no time passed since the note ended, so the silence comes from the
        // note not being kept and not from its age.
        source.SetListening(true);
        QCOMPARE(Sounding(ReadSamples(source, 4410)), 0);
    }

    void bonusTextFitsItsCell()
    {
        int width = 0, height = 0;
        QVERIFY(Host_TextExtent("300", &width, &height));
        QVERIFY(width > 0 && width <= 32);
        QVERIFY(height > 0 && height <= 28);
        // Both results are optional, but the text is not: a null text is refused.
        QVERIFY(Host_TextExtent("300", nullptr, nullptr));
        QVERIFY(!Host_TextExtent(nullptr, &width, &height));
    }

    // Glyphs in exactly the colour, nothing between them touched, clipped to
    // the buffer wherever the text is placed.
    void drawTextExactColourAndClipped_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("inside") << 4 << 4;
        QTest::newRow("past the left and top") << -6 << -5;
        QTest::newRow("past the right and bottom") << 30 << 14;
        QTest::newRow("wholly outside") << 500 << 500;
    }
    void drawTextExactColourAndClipped()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        // The guard words lie directly before and after the pixels in one allocation, so a write
        // that runs off either end changes a sentinel rather than memory outside the vector.
        constexpr int BUFFER_WIDTH = 40, BUFFER_HEIGHT = 24, GUARD = 64;
        constexpr uint32_t BACKGROUND = 0x00123456u, COLOUR = 0x0000FFFFu, SENTINEL = 0xDEADBEEFu;
        std::vector<uint32_t> memory(GUARD + BUFFER_WIDTH * BUFFER_HEIGHT + GUARD, SENTINEL);
        HostPixels pixels;
        pixels.bits = memory.data() + GUARD;
        pixels.width = BUFFER_WIDTH;
        pixels.height = BUFFER_HEIGHT;
        // Equal to the width, so rows follow each other without padding and the loops below can
        // walk the pixels with one index.
        pixels.stride = BUFFER_WIDTH;
        for (int i = 0; i < BUFFER_WIDTH * BUFFER_HEIGHT; ++i)
            pixels.bits[i] = BACKGROUND;
        // The colour is passed with its top byte set while the pixels are checked against the bare
        // value: 0xFF00FFFF must arrive as 0x0000FFFF. The call also succeeds when all of the text
        // is clipped away.
        QVERIFY(Host_DrawText(&pixels, x, y, "SCORE 300", COLOUR | 0xFF000000u));
        int drawn = 0;
        for (int i = 0; i < BUFFER_WIDTH * BUFFER_HEIGHT; ++i) {
            // Any third value fails, so smoothed glyph edges blended with the background are ruled
            // out.
            QVERIFY(pixels.bits[i] == BACKGROUND || pixels.bits[i] == COLOUR);
            drawn += pixels.bits[i] == COLOUR;
        }
        for (int i = 0; i < GUARD; ++i) {
            QCOMPARE(memory[i], SENTINEL);
            QCOMPARE(memory[GUARD + BUFFER_WIDTH * BUFFER_HEIGHT + i], SENTINEL);
        }
        // At 30, 14 a corner of 10 by 10 pixels is left and must show some of the text; at 500,
        // 500 nothing may be drawn.
        if (x < BUFFER_WIDTH && y < BUFFER_HEIGHT)
            QVERIFY(drawn > 0);
        else
            QCOMPARE(drawn, 0);
    }

    void bitmapsDecode()
    {
        HostPixels pixels;
        QVERIFY(Host_LoadBitmap(400, &pixels));
        QVERIFY(pixels.width > 0 && pixels.height > 0);
        Host_FreePixels(&pixels);
        // An id without a bitmap must fail and leave the bits null, so that no pointer is left to
        // use or free.
        QVERIFY(!Host_LoadBitmap(9999, &pixels));
        QVERIFY(pixels.bits == nullptr);
    }
};

int RunQtUnitTests(int argc, char** argv)
{
    QtUnitsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qt_units_test.moc"
