// The spectrum panel over the real engine on a virtual output: the engine's spectrum display of
// player 0 reaches the panel's pixels, keeps running while the play list covers it, follows the
// panel's size, and the panel's state survives a restart.
#include <QtTest>
#include <QListWidget>
#include <cmath>

#include "engine_window_fixture.h"
#include "main_window/button_looks.h"
#include "main_window/spectrum_panel.h"
#include "signal.h"
#include "window_driver.h"

using namespace tarvio;
using namespace tarvio::test;
namespace vt = velmor::test;

namespace {

constexpr int kRate = 44100;
constexpr int kBands = 64;
constexpr int kFftMagnitudes = 1024;  // of a 2048-point FFT

// The display's band holding `hz`: its bands are runs of FFT magnitudes ending at
// 2^(band * 10 / 63), each at least one magnitude wide.
int bandOf(double hz) {
    const int magnitude = static_cast<int>(std::lround(hz * 2 * kFftMagnitudes / kRate));
    int start = 0;
    for (int band = 0; band < kBands; ++band) {
        int end = std::min(static_cast<int>(std::pow(2.0, band * 10.0 / 63.0)), kFftMagnitudes - 1);
        if (end <= start) end = start + 1;
        if (magnitude > start && magnitude <= end) return band;  // band covers magnitudes start+1..end
        start = end;
    }
    return kBands - 1;
}

// Height in pixels of a band's green bar in the panel's picture, bars being `panelWidth` / 64
// pixels apart.
int barHeight(const QImage &picture, int band) {
    const int pitch = picture.width() / kBands;
    const int x = band * pitch + (pitch - 1) / 2;
    int height = 0;
    for (int y = picture.height() - 1; y >= 0; --y) {
        const QColor c = picture.pixelColor(x, y);
        if (c.green() < 128 || c.red() > 100) break;
        ++height;
    }
    return height;
}

// The tallest bar among the bands from `first` to `last`.
int tallestBar(const QImage &picture, int first, int last) {
    int tallest = 0;
    for (int band = first; band <= last; ++band) tallest = std::max(tallest, barHeight(picture, band));
    return tallest;
}

// `first` Hz, then `second` Hz, each for its own length. Quiet: the display draws a band whose
// bar would be taller than the panel as empty.
vt::Audio twoTones(double first, double firstSeconds, double second, double secondSeconds) {
    vt::Audio a = vt::sine(first, firstSeconds, kRate, 2, 0.1);
    const vt::Audio b = vt::sine(second, secondSeconds, kRate, 2, 0.1);
    a.samples.insert(a.samples.end(), b.samples.begin(), b.samples.end());
    return a;
}

}  // namespace

class EngineSpectrumTest : public EngineWindowFixture {
    Q_OBJECT

    void playSong(const vt::Audio &audio) {
        const QString path = song("tone.wav");
        QVERIFY(vt::writeAudio(path.toStdString(), audio, vt::FileFormat::Wav16));
        form->addFiles({path});
        clickRow(form->PlayList1, 0);
        click(form->btnPlay);
        QTRY_VERIFY_WITH_TIMEOUT(form->state.playing, 10000);
    }

    QImage panelPixels() const { return form->SpecBox->grab().toImage(); }

private slots:
    void init() { setUpHome(); }
    void cleanup() { tearDownHome(); }

    void thePanelShowsTheTonesBandBehindTheListAndAtItsSize() {
        open();
        QVERIFY(!form->view.spectrumHidden);
        const int low = bandOf(1000), high = bandOf(5000);
        QVERIFY(high > low + 10);
        playSong(twoTones(1000, 4, 5000, 8));

        // The 1 kHz band rises; bands far from it stay down.
        QTRY_VERIFY_WITH_TIMEOUT(barHeight(panelPixels(), low) > 12, 10000);
        QImage picture = panelPixels();
        QVERIFY2(tallestBar(picture, 0, low - 8) < 4, "a far low band rose");
        QVERIFY2(tallestBar(picture, low + 8, kBands - 1) < 4, "a far high band rose");

        // Hidden: the list covers the panel, and the display goes on behind it (the 5 kHz tone
        // comes after 4 s).
        click(form->ButtonSpec);
        QVERIFY(form->view.spectrumHidden);
        QCOMPARE(form->PlayList1->height(), 306);
        QVERIFY(form->PlayList1->geometry().contains(form->SpecBox->geometry()));
        QTRY_VERIFY_WITH_TIMEOUT(barHeight(panelPixels(), high) > 12, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(barHeight(panelPixels(), low) < 4, 5000);  // the old tone's bar falls

        click(form->ButtonSpec);
        QVERIFY(!form->view.spectrumHidden);
        QCOMPARE(form->PlayList1->height(), 226);
        QVERIFY(!form->PlayList1->geometry().intersects(form->SpecBox->geometry()));

        // A smaller panel gets a picture of its own size with the bars spread over it.
        form->SpecBox->resize(320, 50);
        QCOMPARE(form->SpecBox->picture().size(), QSize(320, 50));
        QTRY_VERIFY_WITH_TIMEOUT(barHeight(panelPixels(), high) > 8, 10000);
        picture = panelPixels();
        QCOMPARE(picture.size(), QSize(320, 50));
        QVERIFY2(tallestBar(picture, 0, high - 10) < 4, "the bars are not where the new size puts them");
    }

    void theHiddenPanelStaysHiddenAfterARestart() {
        open();
        click(form->ButtonSpec);
        QVERIFY(form->view.spectrumHidden);
        closeAndRead();
        QCOMPARE(readText(home->filePath("Config.dat")).left(3), QByteArray("1\r\n"));

        open();
        QVERIFY(form->view.spectrumHidden);
        QCOMPARE(form->PlayList1->height(), 306);
        QCOMPARE(form->ButtonSpec->look(), int(kToggleOff));
        // The display is attached all the same, at the panel's size.
        QCOMPARE(form->SpecBox->picture().size(), QSize(566, 75));
        click(form->ButtonSpec);
        QCOMPARE(form->PlayList1->height(), 226);
    }
};

QTEST_MAIN(EngineSpectrumTest)
#include "test_engine_spectrum.moc"
