// The window's layout: positions and sizes are the designed twips, divided by 15.
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include "button_looks.h"
#include "form1.h"
#include "knob_math.h"
#include "panels.h"
#include "spectrum_panel.h"

namespace tarvio {
namespace {

// Converts each designed value on its own, rounding to the nearest pixel at 15 twips per pixel:
// twips(9000, 150, 690, 315) gives (600, 10, 46, 21). Because each value rounds separately, a
// right edge is not always the rounded sum of x and width.
QRect twips(int x, int y, int width, int height) {
    return QRect(twipsToPixels(x), twipsToPixels(y), twipsToPixels(width), twipsToPixels(height));
}

// Fonts in pixels, so the layout does not depend on the screen's dots per inch; the named
// families first, then look-alikes found on Linux desktops.
QFont fontWithFallbacks(const QStringList &families, int pixels, bool bold = false) {
    QFont f;
    // The caller's families come first, so they are used when installed, and the appended
    // look-alikes stand in only when they are not.
    f.setFamilies(families + QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Condensed"),
                                         QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QFont windowFont() { return fontWithFallbacks({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")}, 11); }

const QColor kLabelGrey(170, 170, 170);
const QColor kCaptionText(225, 230, 240);

// The new label belongs to its parent widget. Its colour goes through the WindowText role, so a
// style sheet set later on the same label, as for the start and end positions, takes precedence.
QLabel *label(QWidget *parent, const QString &text, const QRect &geometry, const QColor &colour,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto *l = new QLabel(text, parent);
    l->setGeometry(geometry);
    l->setAlignment(alignment);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    return l;
}

PictureButton *picture(QWidget *parent, int look, const QRect &geometry, const QString &tip = QString()) {
    auto *b = new PictureButton(parent, look);
    b->setGeometry(geometry);
    if (!tip.isEmpty()) b->setToolTip(tip);
    return b;
}

TextButton *textButton(QWidget *parent, const QString &text, const QRect &geometry, const QColor &colour) {
    auto *b = new TextButton(parent, text);
    b->setGeometry(geometry);
    b->setColours(colour, Qt::transparent);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

// The canvas becomes the central widget before any section is built, because every build step
// parents its widgets to canvas or to panels inside it. The fixed 9915 by 6960 twips is 661 by 464
// pixels, and the flags leave out the maximize button.
void Form1::buildLayout() {
    setWindowTitle(QStringLiteral("Tarvio"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    canvas = new QWidget(this);
    canvas->setAutoFillBackground(true);
    QPalette palette = canvas->palette();
    palette.setColor(QPalette::Window, Qt::black);
    canvas->setPalette(palette);
    canvas->setFont(windowFont());
    setCentralWidget(canvas);
    setFixedSize(twipsToPixels(9915), twipsToPixels(6960));

    // A widget made later stacks above an earlier sibling, so this order decides what covers what;
    // the combo box made last lies over everything.
    buildTopBar();
    buildPlayListArea();
    buildRightPanel();
    buildBottomPanel();

    DelayList = new QComboBox(canvas);
    DelayList->setGeometry(twips(9000, 150, 690, 315));
    for (int seconds = 1; seconds <= 10; ++seconds) DelayList->addItem(QString::number(seconds));
    DelayList->hide();

    // Centres on the primary screen's free area using the fixed size just set: the top left goes
    // to the centre minus (330, 232). With no primary screen the window system places it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void Form1::buildTopBar() {
    auto *bar = new PaintedPanel(canvas, PaintedPanel::Kind::TopBar);
    // At y -15 and 10020 wide, the bar is -1 pixel and 668 pixels, one pixel above and seven past
    // the 661-pixel window, so none of its edges shows.
    bar->setGeometry(twips(0, -15, 10020, 645));
    btnLoadFile = textButton(canvas, QStringLiteral("Load Audio File"), twips(150, 105, 990, 420), kCaptionText);
    lblLoadPlayList = textButton(canvas, QStringLiteral("Load Play List"), twips(1485, 105, 870, 390), kCaptionText);
    lblSavePlayList = textButton(canvas, QStringLiteral("Save Play List"), twips(2805, 105, 870, 390), kCaptionText);
    cmdHelp = textButton(canvas, QStringLiteral("Help"), twips(3975, 195, 780, 255), kCaptionText);
    btmAbout = textButton(canvas, QStringLiteral("About"), twips(4905, 195, 870, 255), kCaptionText);
    btnQuit = textButton(canvas, QStringLiteral("Quit"), twips(5895, 195, 870, 255), kCaptionText);
    btnAddCdTracks = textButton(canvas, QStringLiteral("Add CD Tracks..."), twips(6900, 195, 1440, 255), kCaptionText);
    // One 2 by 28 pixel separator in each gap between neighbouring captions: 1305 lies between the
    // first caption's end at 1140 and the second's start at 1485, and likewise for the six gaps
    // among seven captions.
    for (int x : {1305, 2580, 3825, 4830, 5835, 6840}) {
        auto *separator = new PaintedPanel(canvas, PaintedPanel::Kind::Separator);
        separator->setGeometry(twips(x, 105, 30, 420));
    }
}

void Form1::buildPlayListArea() {
    label(canvas, QStringLiteral("Play List "), twips(45, 720, 900, 210), Qt::white);
    // Each row holds the addresses of two member pointers, so the loop below can create and store
    // both widgets of every header.
    struct Header {
        PictureButton **button;
        TextButton **label;
        int x;
        const char *text;
        int labelWidth;
    };
    const Header headers[] = {
        {&btnDeleteSelected, &lblDeleteSelected, 1050, "Delete Selected", 1290},
        {&btnRemoveAll, &lblDeleteAll, 2640, "Delete All", 960},
        {&bntContinuousPlay, &lblContinuousPlay, 3885, "Continuous play", 1350},
        {&btnDelay, &lblDelay, 5505, "Delay", 600},
        {&ButtonSpec, &lblSpectrum, 6390, "Spectrum", 900},
    };
    // The caption starts 255 twips (17 pixels) right of its 14-pixel toggle, 15 twips higher but
    // 30 taller, so both centres fall at 825 twips.
    for (const Header &h : headers) {
        *h.button = picture(canvas, kToggleOff, twips(h.x, 720, 210, 210));
        *h.label = textButton(canvas, QString::fromLatin1(h.text), twips(h.x + 255, 705, h.labelWidth, 240), kLabelGrey);
        (*h.label)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    bntContinuousPlay->setLook(kToggleOn);

    SpecBox = new SpectrumPanel(canvas, control_);
    SpecBox->setGeometry(twips(45, 4470, 8490, 1125));

    PlayList1 = new QListWidget(canvas);
    PlayList1->setGeometry(twips(45, 1020, 8490, 3390));
    PlayList1->setFont(fontWithFallbacks({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")}, 13));
    PlayList1->setFrameShape(QFrame::Box);
    PlayList1->setStyleSheet(QStringLiteral(
        "QListWidget { background: black; color: rgb(128, 255, 255); border: 1px solid rgb(70, 74, 82); }"
        "QListWidget::item:selected { background: rgb(0, 0, 128); color: white; }"));
    PlayList1->raise();

    // Empty until the player sends a tag line; auto-fill makes the dark grey background paint, and
    // x -15 puts its left edge one pixel outside the canvas.
    lblID3 = label(canvas, QString(), twips(-15, 5610, 8610, 225), QColor(255, 255, 192));
    lblID3->setAutoFillBackground(true);
    QPalette palette = lblID3->palette();
    palette.setColor(QPalette::Window, QColor(64, 64, 64));
    lblID3->setPalette(palette);
    lblID3->setFont(fontWithFallbacks({QStringLiteral("Arial")}, 12));

    positionBar = new PaintedPanel(canvas, PaintedPanel::Kind::PositionBar);
    positionBar->setGeometry(twips(0, 5850, 8595, 150));
    // The knob starts where positionKnobTwips puts 0 %; at 100 % it gives 100 × 5.49 × 15 + 30 =
    // 8265 twips, so the 300-wide knob ends at 8565, inside the 8595-wide bar.
    btnPos = picture(canvas, kHorizontalKnob, twips(kPositionBaseTwips, 5865, 300, 120));
}

void Form1::buildRightPanel() {
    // Every widget below takes twips relative to this panel at (8595, 630), not to the canvas.
    rightPanel = new PaintedPanel(canvas, PaintedPanel::Kind::Panel);
    rightPanel->setGeometry(twips(8595, 630, 1320, 5355));
    label(rightPanel, QStringLiteral("Volume"), twips(120, 45, 690, 210), kLabelGrey);
    lblVolume = label(rightPanel, QStringLiteral("50"), twips(810, 45, 450, 210), Qt::white);
    volumeTrack = new PaintedPanel(rightPanel, PaintedPanel::Kind::VerticalTrack);
    volumeTrack->setGeometry(twips(510, 300, 270, 3270));
    // Relative to the track, 1500 twips is 100 pixels, kSliderCentre, where volumeFromOffset gives
    // (200 - 100) / 2 = 50, the caption's starting text.
    btnVolume = picture(volumeTrack, kVolumeKnob, twips(60, 1500, 165, 285));

    label(rightPanel, QStringLiteral("Pan"), twips(150, 3600, 450, 180), kLabelGrey);
    btnResetBalance = picture(rightPanel, PictureButton::kResetLook, twips(930, 3600, 240, 165), QStringLiteral(" Reset "));
    auto *panLine = new PaintedPanel(rightPanel, PaintedPanel::Kind::PanLine);
    panLine->setGeometry(twips(150, 3795, 1050, 60));
    // 585 twips is 39 pixels, kPanCentre, and balanceFromOffset(39) is 50 - 29 × 100 / 58 = 0, a
    // centred balance.
    btnPan = picture(rightPanel, kHorizontalKnob, twips(585, 3765, 180, 120));

    cmdPunchInOut = new QPushButton(QStringLiteral("Loop Start"), rightPanel);
    cmdPunchInOut->setGeometry(twips(150, 4095, 1005, 375));
    cmdPunchInOut->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgb(60, 64, 72); color: white; border: 1px solid rgb(140, 144, 152); }"
        "QPushButton:pressed { background: rgb(30, 32, 36); }"));
    const QString positionStyle = QStringLiteral("QLabel { color: white; background: black; border: 1px solid rgb(150, 150, 150); }");
    lblStartPos = label(rightPanel, QStringLiteral("0"), twips(195, 4545, 930, 225), Qt::white, Qt::AlignCenter);
    lblStartPos->setStyleSheet(positionStyle);
    lblEndPos = label(rightPanel, QStringLiteral("0"), twips(195, 4800, 930, 225), Qt::white, Qt::AlignCenter);
    lblEndPos->setStyleSheet(positionStyle);
    cmdClear = picture(rightPanel, kClearIdle, twips(195, 5085, 210, 210));
    label(rightPanel, QStringLiteral("Clear"), twips(450, 5070, 600, 240), kLabelGrey);
}

void Form1::buildBottomPanel() {
    bottomPanel = new PaintedPanel(canvas, PaintedPanel::Kind::Panel);
    bottomPanel->setGeometry(twips(0, 6015, 10080, 945));
    btnPlay = picture(bottomPanel, kPlayIdle, twips(75, 210, 585, 570), QStringLiteral(" Play / Stop "));
    btnLoopPlay = picture(bottomPanel, kLoopUnavailable, twips(705, 210, 585, 570), QStringLiteral(" Play Loop "));
    // Loop play starts disabled with its unavailable look until a sound is loaded.
    btnLoopPlay->setEnabled(false);
    btnPause = picture(bottomPanel, kPauseIdle, twips(1335, 210, 585, 570), QStringLiteral(" Pause "));
    btnRecord = picture(bottomPanel, kRecordIdle, twips(1965, 210, 585, 570),
                        QStringLiteral(" Record settings for current song "));

    label(bottomPanel, QStringLiteral("Speed "), twips(2715, 210, 555, 240), kLabelGrey);
    LabelBPM = label(bottomPanel, QString(), twips(3270, 225, 2445, 240), QColor(150, 255, 150));
    speedTrack = new PaintedPanel(bottomPanel, PaintedPanel::Kind::HorizontalTrack);
    speedTrack->setGeometry(twips(2715, 450, 3270, 285));
    // Relative to the track, x 1500 twips is 100 pixels, where tempoFromOffset gives 0, and
    // speedKnobTwips(0) = 40 × 37.5 = 1500 returns the knob to the same place.
    btnBPM = picture(speedTrack, kHorizontalKnob, twips(1500, 60, 285, 165));
    btnResetSpeed = picture(bottomPanel, PictureButton::kResetLook, twips(6030, 510, 240, 165), QStringLiteral(" Reset "));

    label(bottomPanel, QStringLiteral("Pitch +/- Semi Tone"), twips(6360, 210, 1800, 240), kLabelGrey);
    lblPitchPercent = label(bottomPanel, QStringLiteral("0"), twips(8160, 210, 450, 240), Qt::white);
    pitchTrack = new PaintedPanel(bottomPanel, PaintedPanel::Kind::HorizontalTrack);
    pitchTrack->setGeometry(twips(6360, 450, 3270, 300));
    btnPitch = picture(pitchTrack, kHorizontalKnob, twips(1500, 60, 285, 165));
    btnResetPitch = picture(bottomPanel, PictureButton::kResetLook, twips(9675, 510, 210, 165), QStringLiteral(" Reset "));
}

}  // namespace tarvio
