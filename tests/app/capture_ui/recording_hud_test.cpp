// The recording HUD on the test's X server: real click-through, real clicks from xdotool, and
// a real region recording under it.
#include "app/windows/capture/capture_screen_space.h"
#include "app/windows/capture/recording_hud_controls.h"
#include "app/windows/capture/recording_hud_overlay.h"
#include "app/windows/capture/recording_selection_hud_service.h"
#include "capture/screen/screen_capture_service.h"
#include "capture_ui_test_support.h"
#include "media/frame_reader.h"
#include "support/event_loop_waits.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace frambolt;
using namespace frambolt::test;

namespace {

// A window that counts the clicks it receives.
class ClickTarget : public QWidget {
public:
    // Without a frame there is no title bar or border, so the rectangle given to setGeometry is
    // all that the window covers.
    ClickTarget() { setWindowFlag(Qt::FramelessWindowHint); }
    int clicks = 0;

protected:
    // Counts presses, not releases, so one full click adds exactly one.
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
    void paintEvent(QPaintEvent*) override
    {
        // A test pattern: four coloured quadrants.
        QPainter p(this);
        // The halves are rounded down, and the right and bottom quadrants take what remains. A
        // width of 401 gives 200 and 201, so no column stays unpainted.
        const int w = width() / 2;
        const int h = height() / 2;
        p.fillRect(0, 0, w, h, Qt::red);
        p.fillRect(w, 0, width() - w, h, Qt::green);
        p.fillRect(0, h, w, height() - h, Qt::blue);
        p.fillRect(w, h, width() - w, height() - h, Qt::yellow);
    }
};

// Converts a rectangle in Qt's global coordinates to the screen space that the HUD and the
// recording options take. Expected panel positions stay in Qt coordinates, as widget geometry
// does.
QRectF onScreen(const QRect& global)
{
    return capture_screen_space::screenRectFromGlobal(QRectF(global));
}

} // namespace

TEST(RecordingHUD, DisplayModeOnOneScreenShowsNothingWindowModeShowsBadgesAndStrip)
{
    RecordingSelectionHUDService hud([] { return false; });
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The empty result is expected only when there is a single screen, so the check is left out on
    // a machine with more.
    if (QGuiApplication::screens().size() == 1) {
        hud.show(onScreen(screen), CaptureMode::display, AspectRatioPreset::free, {}, {});
        EXPECT_EQ(hud.overlayPanel(), nullptr);
        EXPECT_EQ(hud.stopPanel(), nullptr);
    }

    const QRect window(300, 200, 1280, 720);
    hud.show(onScreen(window), CaptureMode::window, AspectRatioPreset::free, {}, {});
    ASSERT_NE(hud.overlayPanel(), nullptr);
    ASSERT_NE(hud.stopPanel(), nullptr);
    const auto& badges = hud.overlayPanel()->layoutModel().badges;
    ASSERT_EQ(badges.size(), 2u);
    EXPECT_EQ(badges[0].text, "Window");
    EXPECT_EQ(badges[1].text, "1280 x 720");
    // The strip is 220 × 24, 8 below the window.
    EXPECT_EQ(hud.stopPanel()->geometry().size(), QSize(220, 24));
    // QRect::bottom() is the last row inside the rectangle, here 200 + 720 - 1 = 919. The first
    // row outside is 920, and the gap of 8 puts the strip at 928.
    EXPECT_EQ(hud.stopPanel()->geometry().top(), window.bottom() + 1 + 8);
    // Showing a window takes a round trip to the X server. The wait covers that, and the extra 200
    // ms lets the window be painted before the screenshot.
    ASSERT_TRUE(waitFor([&] { return hud.stopPanel()->isVisible(); }));
    spinEventLoop(200);
    saveScreenshot(QStringLiteral("hud-window"));

    // A second show needs no dismiss before it. The area is 800 x 500, a ratio of 1.6, so the
    // "16:9" badge comes from the chosen preset and not from the measured size.
    hud.show(onScreen({200, 200, 800, 500}), CaptureMode::region, AspectRatioPreset::ratio16x9, {},
             {});
    ASSERT_NE(hud.overlayPanel(), nullptr);
    EXPECT_EQ(hud.overlayPanel()->layoutModel().badges[0].text, "16:9");
    spinEventLoop(200);
    saveScreenshot(QStringLiteral("hud-region"));

    // Too small: nothing; dismiss is safe twice.
    hud.show(onScreen({10, 10, 3, 100}), CaptureMode::region, AspectRatioPreset::free, {}, {});
    // A width of 3 is refused, and the refused call also takes down the HUD of the region shown
    // before it.
    EXPECT_EQ(hud.overlayPanel(), nullptr);
    hud.dismiss();
    hud.dismiss();
}

// A lost device is said beside the strip, outside the recorded area, until the HUD goes; a
// display recording on one screen has no strip to say it on.
TEST(RecordingHUD, ANoticeAppearsBesideTheStripOutsideTheRecordedArea)
{
    RecordingSelectionHUDService hud([] { return false; });
    if (QGuiApplication::screens().size() == 1) {
        hud.show(onScreen(QGuiApplication::primaryScreen()->geometry()), CaptureMode::display,
                 AspectRatioPreset::free, {}, {});
        // The return value tells the caller that the notice was not shown, so it can be reported
        // some other way.
        EXPECT_FALSE(hud.showNotice(QStringLiteral("Microphone disconnected")));
    }
    const QRect area(300, 200, 800, 450);
    hud.show(onScreen(area), CaptureMode::region, AspectRatioPreset::free, {}, {});
    ASSERT_TRUE(hud.showNotice(QStringLiteral("Microphone disconnected")));
    QLabel* notice = hud.noticePanel();
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(waitFor([&] { return notice->isVisible(); }));
    EXPECT_EQ(notice->text(), "Microphone disconnected");
    // Both rectangles are in global coordinates, because the notice is a window of its own. Any
    // overlap with the area would put the text into the recording.
    EXPECT_FALSE(notice->geometry().intersects(area));
    EXPECT_FALSE(notice->geometry().intersects(hud.stopPanel()->geometry()));
    spinEventLoop(200);
    saveScreenshot(QStringLiteral("hud-device-lost"));
    hud.dismiss();
    // The notice goes together with the HUD, so the local pointer must not be used after the
    // dismiss.
    EXPECT_EQ(hud.noticePanel(), nullptr);
}

TEST(RecordingHUD, ClicksReachTheControlsAndPassThroughTheFrame)
{
    // The window covers 200 to 799 across and 200 to 599 down, and the recorded area lies wholly
    // inside it. A click that falls through the HUD therefore lands here and is counted.
    ClickTarget below;
    below.setGeometry(200, 200, 600, 400);
    below.show();
    ASSERT_TRUE(waitFor([&] { return below.isVisible(); }));
    below.raise();
    spinEventLoop(200);

    RecordingSelectionHUDService hud([] { return false; });
    int stops = 0;
    int toggles = 0;
    hud.show(
        onScreen({300, 300, 400, 200}), CaptureMode::region, AspectRatioPreset::free,
        [&] { ++stops; },
        [&] {
            ++toggles;
            // The callback sets the new state itself by flipping the one the service reports; the
            // button's text and icon follow from setPaused.
            hud.setPaused(!hud.stopButtonState().isPaused);
        });
    RecordingHUDControls* strip = hud.stopPanel();
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(waitFor([&] { return strip->isVisible() && hud.overlayPanel()->isVisible(); }));
    spinEventLoop(300);
    EXPECT_EQ(strip->pauseButton().text(), "PAUSE");

    // The dashed frame lies 2 outside the area; a click on it reaches the window below.
    clickAt({300 - 2, 400});
    ASSERT_TRUE(waitFor([&] { return below.clicks == 1; }));

    // The clicks are made at screen positions, so the button's centre is mapped to global
    // coordinates. The same point serves for both clicks, which requires the button to stay under
    // it when its text changes to RESUME.
    const QPoint pause = strip->pauseButton().mapToGlobal(strip->pauseButton().rect().center());
    clickAt(pause);
    ASSERT_TRUE(waitFor([&] { return toggles == 1; }));
    EXPECT_EQ(strip->pauseButton().text(), "RESUME");
    EXPECT_EQ(strip->pauseButton().iconName(), "play.fill");
    clickAt(pause);
    ASSERT_TRUE(waitFor([&] { return toggles == 2; }));
    EXPECT_EQ(strip->pauseButton().text(), "PAUSE");

    const QPoint stop = strip->stopButton().mapToGlobal(strip->stopButton().rect().center());
    clickAt(stop);
    ASSERT_TRUE(waitFor([&] { return stops == 1; }));
    // Still the one click made on the dashed frame: the three clicks on the strip's buttons were
    // taken by the strip and did not also reach the window below.
    EXPECT_EQ(below.clicks, 1);
    hud.dismiss();
}

// The window fills the recorded area exactly with known colours, so anything the HUD drew inside
// that area would show up as a wrong colour in the decoded frames.
TEST(RecordingHUD, ARegionRecordingUnderTheHUDHoldsOnlyThePattern)
{
    ClickTarget pattern;
    pattern.setGeometry(400, 300, 400, 300);
    pattern.show();
    ASSERT_TRUE(waitFor([&] { return pattern.isVisible(); }));
    pattern.raise();
    spinEventLoop(300);

    // Must stay equal to the window's rectangle above; otherwise the image quadrants would no
    // longer line up with the painted ones and the probes would compare the wrong colours.
    const QRect area(400, 300, 400, 300);
    RecordingSelectionHUDService hud([] { return false; });
    hud.show(onScreen(area), CaptureMode::region, AspectRatioPreset::free, {}, {});
    ASSERT_TRUE(waitFor([&] { return hud.stopPanel() && hud.stopPanel()->isVisible(); }));
    spinEventLoop(300);
    saveScreenshot(QStringLiteral("hud-over-pattern"));

    movePointer({50, 50}); // keep the pointer out of the recording
    QTemporaryDir folder;
    ScreenCaptureService capture;
    RecordingOptions options;
    options.mode = CaptureMode::region;
    options.selectedRegionOnScreen = onScreen(area);
    auto started = capture.startRecording(options, folder.path());
    ASSERT_TRUE(started.has_value()) << started.error().description().toStdString();
    // Recorded until the file holds more than a second of frames (on a busy machine three
    // seconds of wall time held 17 of 90).
    ASSERT_TRUE(waitFor(
        [&] {
            const auto stats = capture.recordingStats();
            return stats && stats->framesWritten > 40;
        },
        30000));
    // The recording is ended before the file is read, and the result carries the path that the
    // reader opens.
    auto stopped = capture.stopRecording();
    ASSERT_TRUE(stopped.has_value()) << stopped.error().description().toStdString();
    hud.dismiss();

    auto reader = FrameReader::open(*stopped);
    ASSERT_TRUE(reader.has_value());
    int frames = 0;
    for (;;) {
        auto next = (*reader)->nextFrame();
        // Reading ends on a failed read as well as at the end of the file. A file that breaks off
        // early is therefore noticed by the frame count after the loop.
        if (!next || !*next)
            break;
        const QImage& image = (*next)->image;
        // Probes near every edge and in each quadrant: only the pattern's colours.
        const int w = image.width();
        const int h = image.height();
        // In an image of 400 x 300 the corner probes sit 6 pixels in from each edge, as at 6 and
        // 393 across. The last two, at 184 across and 134 down, keep 16 pixels away from the line
        // between two quadrants, where compression mixes the colours.
        const struct {
            int x, y;
            QColor colour;
        } probes[] = {{6, 6, Qt::red},          {w - 7, 6, Qt::green},
                      {6, h - 7, Qt::blue},     {w - 7, h - 7, Qt::yellow},
                      {w / 4, h / 4, Qt::red},  {3 * w / 4, 3 * h / 4, Qt::yellow},
                      {w / 2 - 16, 6, Qt::red}, {6, h / 2 - 16, Qt::red}};
        for (const auto& probe : probes) {
            const QColor c = image.pixelColor(probe.x, probe.y);
            // The sum of the differences in the three channels. Lossy video shifts colours a
            // little, which the limit of 90 allows, while red against yellow already differs by
            // 255, so a wrong quadrant or a drawn line fails.
            const int distance = std::abs(c.red() - probe.colour.red()) +
                                 std::abs(c.green() - probe.colour.green()) +
                                 std::abs(c.blue() - probe.colour.blue());
            EXPECT_LT(distance, 90) << "frame " << frames << " at " << probe.x << "," << probe.y;
        }
        ++frames;
    }
    // Lower than the 40 frames waited for above, so a few frames' difference between the written
    // count and the decoded count does not fail the test.
    EXPECT_GT(frames, 30);
}
