// Recordings from the floating bar where a Wayland desktop's user makes them: the application on
// the test's headless sway's own XWayland (app/support/xwayland_journey.h), clicked and dragged
// through the compositor's virtual pointer, recording through the desktop's portal with each
// backend: the tests' own (helpers/test_screen_cast_portal.cpp: a blue picture with a white
// square crossing it, a still of the same blue) and the desktop's own xdg-desktop-portal-wlr as
// scripts/setup builds it (the compositor's real output, its background #203040, a still taken
// with grim). What wlroots' backend lacks (cursor metadata, window sources, global shortcuts)
// the journeys against the tests' backend cover (wayland_recording_bar_test.cpp).
#include "app/support/editor_opening_test_support.h"
#include "app/support/xwayland_journey.h"
#include "app/model/app_model.h"
#include "app/windows/capture/capture_preview_card.h"
#include "app/windows/capture/capture_preview_panel.h"
#include "app/windows/capture/display_selection_view.h"
#include "app/windows/capture/recording_bar_widget.h"
#include "app/windows/capture/recording_hud_controls.h"
#include "app/windows/capture/region_selection_view.h"
#include "app/windows/capture/selection_action_button.h"
#include "app/windows/editor/editor_window.h"
#include "editor/shell/frambolt_editor_view.h"
#include "project/mouse_trace_zoom_service.h"

#include "support/ffprobe_json.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>

namespace frambolt {
namespace {

using Backend = test::PrivateWaylandDesktop::Backend;
using test::visibleTopLevel;

class XWaylandRecordings : public ::testing::TestWithParam<Backend> {};

TEST_P(XWaylandRecordings, AnAreaOverTheDesktopsStillThenTheDisplayEachStoppedFromItsStrip)
{
    QString program;
    if (GetParam() == Backend::desktop) {
        program = test::builtDesktopPortalBackend();
        if (program.isEmpty())
            GTEST_SKIP() << "scripts/setup did not build xdg-desktop-portal-wlr here (it says why)";
    }
    test::runOnTheDesktopsXWayland(GetParam(), program,
                                   QStringLiteral("XWaylandRecordingJourney.DISABLED_*"));
}

INSTANTIATE_TEST_SUITE_P(Backends, XWaylandRecordings,
                         ::testing::Values(Backend::testService, Backend::desktop),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             return info.param == Backend::desktop ? "TheDesktopsOwn" : "TheTests";
                         });

// The share of the picture's pixels within a few levels of `colour`.
double shareOf(const QImage& picture, QRgb colour)
{
    if (picture.isNull())
        return 0;
    qint64 near = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            near += std::abs(qRed(pixel) - qRed(colour)) <= 6 &&
                    std::abs(qGreen(pixel) - qGreen(colour)) <= 6 &&
                    std::abs(qBlue(pixel) - qBlue(colour)) <= 6;
        }
    return double(near) / (qint64(picture.width()) * picture.height());
}

// The take's picture at `seconds`, decoded by ffmpeg.
QImage frameOf(const QString& take, double seconds)
{
    const QTemporaryDir folder;
    const QString still = folder.filePath(QStringLiteral("frame.png"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-ss"),
                  QString::number(seconds), QStringLiteral("-i"), take, QStringLiteral("-frames:v"),
                  QStringLiteral("1"), still});
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0)
        return {};
    return QImage(still);
}

// The journey, in the process started on the desktop's XWayland.
class XWaylandRecordingJourney : public test::XWaylandJourneyTest {
protected:
    // The desktop's picture where no window lies.
    QRgb background() const
    {
        return throughTheDesktopsOwnBackend() ? qRgb(0x20, 0x30, 0x40) : qRgb(0x20, 0x50, 0xc0);
    }
    void recordFor(int ms)
    {
        const QDateTime from = QDateTime::currentDateTimeUtc();
        ASSERT_TRUE(test::waitFor(
            [&] { return from.msecsTo(QDateTime::currentDateTimeUtc()) >= ms; }, ms + 5000));
    }
    // Stops the recording from its strip; the take's path once its card shows.
    QString stopFromTheStrip(RecordingHUDControls& strip)
    {
        const QString said = QStringLiteral("Stopped screen recording: ");
        const auto stopped = [&] { return shell->model().appLog().logs().filter(said); };
        const qsizetype before = stopped().size();
        click(strip.stopButton());
        EXPECT_TRUE(test::waitFor([&] { return !isRecording(); }, 15000)) << logText();
        CapturePreviewPanel& card = shell->navigator().capturePreviewPanel();
        EXPECT_TRUE(test::waitFor([&] { return card.card() && card.panel()->isVisible(); }, 30000))
            << logText();
        if (!test::waitFor([&] { return stopped().size() > before; }))
            return {};
        const QString line = stopped().front(); // the newest
        return line.mid(line.indexOf(said) + said.size());
    }
    // The take's size, picture (mostly the desktop's background at `seconds`) and its trace's
    // area (screen points from the screen's lower-left corner).
    void expectTheTake(const QString& take, QSize size, const QRectF& traced)
    {
        ASSERT_FALSE(take.isEmpty()) << logText();
        const QJsonObject video = test::ffprobeStream(test::probeWithFfprobe(take), "video");
        EXPECT_NEAR(video.value("width").toInt(), size.width(), 2);
        EXPECT_NEAR(video.value("height").toInt(), size.height(), 2);
        const QImage frame = frameOf(take, 1.0);
        ASSERT_FALSE(frame.isNull()) << take.toStdString();
        EXPECT_GT(shareOf(frame, background()), 0.6)
            << "the take does not show the desktop's picture: "
            << frame.pixelColor(frame.width() / 2, frame.height() / 2).name().toStdString();
        const std::optional<QUrl> sidecar =
            MouseTraceZoomService::sidecarURL(QUrl::fromLocalFile(take));
        ASSERT_TRUE(sidecar) << take.toStdString();
        const auto trace = MouseTraceZoomService::load(*sidecar);
        ASSERT_TRUE(trace) << sidecar->toLocalFile().toStdString();
        const MouseTraceScreenRect area = trace->captureAreaOnScreen;
        EXPECT_NEAR(area.x, traced.x(), 2);
        EXPECT_NEAR(area.y, traced.y(), 2);
        EXPECT_NEAR(area.width, traced.width(), 2);
        EXPECT_NEAR(area.height, traced.height(), 2);
    }
};

TEST_F(XWaylandRecordingJourney, DISABLED_InnerAnAreaOverTheStillThenTheDisplay)
{
    RecordingBarWidget& bar = *panel->bar();
    const QString prefix = throughTheDesktopsOwnBackend() ? QStringLiteral("xwayland-wlr-")
                                                          : QStringLiteral("xwayland-tests-");
    saveScreenshot(prefix + QStringLiteral("1-bar"));

    // The area: the desktop's monitor (its chooser answers at once here), the picker over its
    // still, 320x240 dragged (the bar's ratio, 4:3) at (200, 120) of the 1280x720 screen.
    click(bar.modeButton(CaptureMode::region));
    RegionSelectionView* area = openedPicker<RegionSelectionView>();
    ASSERT_NE(area, nullptr) << logText();
    test::spinEventLoop(150); // first paint
    saveScreenshot(prefix + QStringLiteral("2-area-picker-over-the-still"));
    drag({200, 120}, {520, 360});
    EXPECT_NEAR(area->selectionRect().width(), 320, 2);
    click(area->recordButton());
    ASSERT_TRUE(test::waitFor([&] { return isRecording(); }, 20000)) << logText();
    RecordingHUDControls* strip = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (strip = visibleTopLevel<RecordingHUDControls>()); }));
    EXPECT_GT(strip->geometry().top(), 360) << "the strip is not below the area";
    recordFor(2000);
    saveScreenshot(prefix + QStringLiteral("3-area-recording-and-its-strip"));
    const QString take = stopFromTheStrip(*strip);
    expectTheTake(take, {320, 240}, QRectF(200, 720 - 120 - 240, 320, 240));
    saveScreenshot(prefix + QStringLiteral("4-area-take-card"));

    // The card opens the take in the editor.
    EditorWindow* editor =
        test::openTheCardsTakeInTheEditor(*shell, [this](const QWidget& widget) { click(widget); });
    ASSERT_NE(editor, nullptr) << logText();
    QStringList clips;
    for (const TimelineTrack& track : editor->session().timeline.tracks)
        if (track.kind == TimelineTrackKind::screen)
            for (const auto& clip : track.clips)
                clips << clip.sourceURL.toLocalFile();
    ASSERT_EQ(clips.size(), 1) << clips.join(' ').toStdString();
    const QJsonObject opened = test::ffprobeStream(test::probeWithFfprobe(clips[0]), "video");
    EXPECT_EQ(opened.value("width").toInt(), 320) << clips[0].toStdString();
    test::spinEventLoop(500);
    saveScreenshot(prefix + QStringLiteral("5-editor-with-the-area-take"));
    editor->close();

    // The display, through its picker; the strip at the top of the only screen stops it.
    ASSERT_TRUE(test::waitFor([&] { return panel->isVisible(); }, 30000)) << logText();
    click(bar.modeButton(CaptureMode::display));
    DisplaySelectionView* display = openedPicker<DisplaySelectionView>();
    ASSERT_NE(display, nullptr) << logText();
    test::spinEventLoop(150);
    click(display->recordButton());
    ASSERT_TRUE(test::waitFor([&] { return isRecording(); }, 20000)) << logText();
    ASSERT_TRUE(test::waitFor([&] { return (strip = visibleTopLevel<RecordingHUDControls>()); }))
        << "no way to stop a display recording on one screen";
    EXPECT_LT(strip->geometry().top(), 60);
    recordFor(2000);
    saveScreenshot(prefix + QStringLiteral("6-display-recording-and-its-strip"));
    expectTheTake(stopFromTheStrip(*strip), {1280, 720}, QRectF(0, 0, 1280, 720));
}

} // namespace
} // namespace frambolt
