// The knob arithmetic at the ends and the rounding points of each range.
#include <QtTest>

#include "main_window/knob_math.h"
#include "main_window/texts.h"
#include "player_control/event_data.h"

using namespace tarvio;

// Checks each knob's offset-to-value and value-to-position arithmetic at the ends, the centre and
// the rounding points, with no engine and no window.
class KnobMathTest : public QObject {
    Q_OBJECT
private slots:
    // Offsets 0 to 200 span -40 to +40 percent, 0.4 percent a step, so 101 gives (101 - 100) * 0.4
    // = 0.4.
    void tempo_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<float>("tempo");
        QTest::newRow("left end") << 0 << -40.0f;
        QTest::newRow("centre") << 100 << 0.0f;
        QTest::newRow("one right of centre") << 101 << 0.4f;
        QTest::newRow("one left of centre") << 99 << -0.4f;
        QTest::newRow("right end") << 200 << 40.0f;
    }
    void tempo() {
        QFETCH(int, offset);
        QFETCH(float, tempo);
        QCOMPARE(tempoFromOffset(offset), tempo);
    }

    // A semitone is 10 offset steps from 100, and halves round to even: 105 is 0.5 and gives 0,
    // 115 is 1.5 and gives 2, while 106 is 0.6 and gives 1.
    void semitones_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("semitones");
        QTest::newRow("half to even 0") << 105 << 0;
        QTest::newRow("half to even 2") << 115 << 2;
        QTest::newRow("negative half to even -2") << 85 << -2;
        QTest::newRow("left end") << 0 << -10;
        QTest::newRow("right end") << 200 << 10;
        QTest::newRow("just above a half") << 106 << 1;
    }
    void semitones() {
        QFETCH(int, offset);
        QFETCH(int, semitones);
        QCOMPARE(int(semitonesFromOffset(offset)), semitones);
    }

    // Volume falls half a unit per step from 100 at offset 0, and the half is dropped: offset 3 is
    // 98.5 and gives 98.
    void volume_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("volume");
        QTest::newRow("top") << 0 << 100;
        QTest::newRow("one down") << 1 << 99;
        QTest::newRow("centre") << 100 << 50;
        QTest::newRow("three down drops the half") << 3 << 98;
        QTest::newRow("bottom") << 200 << 0;
    }
    void volume() {
        QFETCH(int, offset);
        QFETCH(int, volume);
        QCOMPARE(volumeFromOffset(offset), volume);
    }

    // The pan knob runs over offsets 10 to 68 with 39 at the centre; offsets right of the centre
    // give a negative balance.
    void balance_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("balance");
        QTest::newRow("left end") << 10 << 50;
        QTest::newRow("one right of left end") << 11 << 49;
        QTest::newRow("centre") << 39 << 0;
        QTest::newRow("one right of centre") << 40 << -1;
        QTest::newRow("right end") << 68 << -50;
    }
    void balance() {
        QFETCH(int, offset);
        QFETCH(int, balance);
        QCOMPARE(int(balanceFromOffset(offset)), balance);
    }

    // Offset 3 is 0.55 percent, yet the seek percent is 1, so the seek rounds up from there.
    void positionKnob() {
        QCOMPARE(seekPercentFromOffset(0), 0);
        QCOMPARE(seekPercentFromOffset(kPositionMax), 100);
        QCOMPARE(percentageFromOffset(3), 0.55);
        QCOMPARE(seekPercentFromOffset(3), 1);
        QCOMPARE(twipsToPixels(positionKnobTwips(0)), 2);
        QCOMPARE(twipsToPixels(positionKnobTwips(100)), 551);
        QCOMPARE(twipsToPixels(positionKnobTwips(50)), 277);
    }

    // Stored values become twip positions: the speed and pitch centres sit at 1500, a semitone is
    // 150 twips, and a volume of 150 puts the knob 100 pixels above the top.
    void storedValuesPlaceKnobs() {
        QCOMPARE(speedKnobTwips(0.0f), 1500.0);
        QCOMPARE(twipsToPixels(speedKnobTwips(0.4f)), 101);
        QCOMPARE(twipsToPixels(speedKnobTwips(-40.0f)), 0);
        QCOMPARE(pitchKnobTwips(-10), 0.0);
        QCOMPARE(pitchKnobTwips(2), 1800.0);
        QCOMPARE(volumeKnobTopTwips(50), 1500.0);
        QCOMPARE(twipsToPixels(volumeKnobTopTwips(150)), -100);
    }

    // Only the parts given appear, each with its label; all three empty give an empty string.
    void tagLineParts() {
        QCOMPARE(tagLine({}, {}, {}), QString());
        QCOMPARE(tagLine({}, {}, "Nia"), QStringLiteral("       Artist - Nia"));
        QCOMPARE(tagLine("Song", "Disc", "Nia"), QStringLiteral("  Title - Song       Album - Disc       Artist - Nia"));
        QCOMPARE(tagLine("Song", {}, {}), QStringLiteral("  Title - Song"));
    }

    // The low 16 bits carry the whole BPM and the next bits the hundredths, so 128 + 50 * 65536
    // gives 128.5.
    void bpmFromTheTempoEvent() {
        QCOMPARE(bpmFromEventData(128 + 50 * 65536), 128.5f);
        QCOMPARE(bpmFromEventData(0), 0.0f);
        QCOMPARE(bpmLabel(bpmFromEventData(97 + 25 * 65536)), QStringLiteral("BPM: 97.25"));
    }

    // Trailing zeros are dropped, and 0 reads as not available.
    void bpmTexts() {
        QCOMPARE(bpmLabel(128.5f), QStringLiteral("BPM: 128.5"));
        QCOMPARE(bpmLabel(120.0f), QStringLiteral("BPM: 120"));
        QCOMPARE(bpmLabel(97.25f), QStringLiteral("BPM: 97.25"));
        QCOMPARE(bpmLabel(0.0f), QStringLiteral("BPM: Not available"));
    }
};

// Runs the checks under a core application with no GUI.
QTEST_GUILESS_MAIN(KnobMathTest)
#include "test_knob_math.moc"
