// The whole application on a real headless GNOME desktop (support/private_gnome_desktop.h:
// gnome-shell 43, xdg-desktop-portal-gnome, PipeWire), as a GNOME user meets it: the floating
// bar, GNOME's own "Screen Share" chooser, Frambolt's stop control and the editor, every click
// through mutter's remote-desktop pointer (which the shell routes as a real mouse's), the
// pictures and the pointer from mutter's stream, the export through the real ffmpeg.
//
// The application connects to its X server once, at its start, so the journey runs in a
// process of its own on the shell's Xwayland (the case run by the suite starts the desktop
// and that process; the case it runs is disabled otherwise). The pictures of the editor and
// the export are kept in FRAMBOLT_SCREENSHOT_DIR when it is set.
#include "app/windows/capture/capture_preview_card.h"
#include "app/windows/capture/capture_preview_panel.h"
#include "app/windows/capture/desktop_wait_window.h"
#include "app/windows/capture/display_selection_view.h"
#include "app/windows/capture/recording_bar_panel.h"
#include "app/windows/capture/recording_bar_widget.h"
#include "app/windows/capture/recording_hud_controls.h"
#include "app/windows/capture/selection_action_button.h"
#include "app/windows/capture/window_selection_view.h"
#include "app/windows/editor/editor_window.h"
#include "app/windows/shell/application_shell.h"
#include "app/windows/shell/live_capture_services.h"
#include "app/support/wayland_application_options.h"
#include "app/support/editor_opening_test_support.h"
#include "app/support/app_model_test_support.h"
#include "app/support/capture_ui_test_support.h"
#include "app/support/recording_test_support.h"
#include "capture/wayland/wayland_desktop_screen.h"
#include "editor/export/export_controller.h"
#include "editor/preview/frame_snapshot_publisher.h"
#include "editor/preview/preview_controller.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/ui/preview/live_preview_stage_widget.h"
#include "editor/workspace/workspace_controller.h"
#include "media/frame_reader.h"
#include "platform/settings_store.h"
#include "project/mouse_trace_zoom_service.h"
#include "render/compositor/frame_plan.h"
#include "render/frame/frame_request.h"

#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/fixtures.h"
#include "support/mutter_remote_desktop.h"
#include "support/private_gnome_desktop.h"
#include "support/private_sound_server.h"
#include "support/temp_home.h"

#include <QColor>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace frambolt {
// Named, not anonymous: the unity build compiles this file with other app tests.
namespace gnome_recording_journey {

using test::centreOf;
using test::visibleTopLevel;

// The desktop's variables, one `NAME=VALUE` a line, handed to the journey's process.
constexpr char kDesktopVariable[] = "FRAMBOLT_TEST_GNOME_DESKTOP";
const QSize kTestWindow(640, 400);

TEST(GnomeApplication, ADisplayTakeWithItsPointerAndAWindowTakeOfOnePick)
{
    test::PrivateGnomeDesktop desktop;
    FRAMBOLT_REQUIRE_GNOME_DESKTOP(desktop);
    QProcess journey;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // mutter's Xwayland, which lets in only the clients that bring its cookie.
    environment.insert(QStringLiteral("DISPLAY"), desktop.value(QStringLiteral("DISPLAY")));
    environment.insert(QStringLiteral("XAUTHORITY"), desktop.value(QStringLiteral("XAUTHORITY")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QString::fromLatin1(kDesktopVariable), desktop.environment().join('\n'));
    journey.setProcessEnvironment(environment);
    journey.setProcessChannelMode(QProcess::MergedChannels);
    journey.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_also_run_disabled_tests"),
                   QStringLiteral("--gtest_filter=GnomeApplicationJourney.DISABLED_*")});
    ASSERT_TRUE(journey.waitForFinished(300000)) << "the journey did not end";
    const QString output = QString::fromUtf8(journey.readAll());
    EXPECT_EQ(journey.exitCode(), 0) << output.toStdString() << desktop.logTails().toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    // What the journey measured, for the run's log.
    for (const QString& line : output.split('\n'))
        if (line.startsWith(QStringLiteral("journey: ")))
            std::printf("%s\n", qPrintable(line));
}

// Where the pointer is taken, in the monitor's pixels, and for how long it rests there.
const std::vector<QPoint> kPointerPath = {{420, 320}, {760, 520}, {1120, 700}, {1480, 430}};
constexpr int kRestMs = 700;

// The part of the recording's picture, in its pixels, that an arrow whose tip lies at `tip`
// covers at the editor's default size, with a margin: the arrow reaches right and down.
QRectF cursorBox(QPointF tip)
{
    return QRectF(tip - QPointF(4, 4), QSizeF(40, 56));
}

// How many pixels of `drawn` differ clearly from the same place of `source` laid over it
// (scaled to its size): what the editor drew there that the recording does not hold.
int pixelsDrawnOver(const QImage& drawn, const QImage& source)
{
    const QImage laid = source.scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
    const QImage shown = drawn.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = laid.pixel(x, y);
            const int most = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                       std::abs(qBlue(a) - qBlue(b))});
            differing += most > 90;
        }
    return differing;
}

// Where a rectangle of the recording's picture lies on a composed frame of `plan`: through
// the media window, its picture's place in it and the window's zoom.
QRectF onStage(const FramePlan& plan, const QRectF& inSource, QSizeF sourceSize)
{
    const MediaWindowPlacement p = mediaWindowPlacement(plan.request);
    const QRectF zoomed = zoomedWindowRect(p.windowRect, p.zoom, p.pan);
    const double scale = zoomed.width() / p.windowRect.width();
    const QRectF& d = p.drawRect;
    const auto map = [&](QPointF at) {
        const QPointF inWindow(d.left() + at.x() / sourceSize.width() * d.width(),
                               d.top() + at.y() / sourceSize.height() * d.height());
        return zoomed.topLeft() + inWindow * scale;
    };
    return QRectF(map(inSource.topLeft()), map(inSource.bottomRight()));
}

void keepPicture(const QImage& picture, const QString& name)
{
    const QString folder = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        picture.save(folder + QStringLiteral("/gnome-journey-") + name + QStringLiteral(".png"));
}

// The picture of a file at a time, none when it cannot be read.
QImage frameOf(const QString& path, double seconds)
{
    auto reader = FrameReader::open(path);
    if (!reader)
        return {};
    auto frame = reader.value()->frameAt(MediaTime::fromSeconds(seconds));
    return frame ? frame->image : QImage();
}

int frameCount(const QString& path)
{
    auto reader = FrameReader::open(path);
    int frames = 0;
    while (reader) {
        auto frame = reader.value()->nextFrame();
        if (!frame || !*frame)
            break;
        ++frames;
    }
    return frames;
}

// One rest of the pointer as the take's trace holds it: the middle of the samples there.
struct TracedRest {
    QPoint at; // in the monitor's pixels
    double time = 0;
    QPointF inTake; // in the take's pixels
};

// How often GNOME's chooser was asked for: the portal's calls of its backend's Start, which
// shows the chooser unless the request restores a kept pick, seen on the desktop's bus.
class ChooserRequests {
public:
    explicit ChooserRequests(const QString& busAddress)
    {
        m_monitor.start(QStringLiteral("dbus-monitor"),
                        {QStringLiteral("--address"), busAddress,
                         QStringLiteral("type='method_call',interface='org.freedesktop.impl."
                                        "portal.ScreenCast',member='Start'")});
        // Its first line (the bus's greeting) once it listens.
        m_listening = test::waitFor(
                          [&] {
                              m_seen += m_monitor.readAllStandardOutput();
                              return !m_seen.isEmpty() || m_monitor.state() == QProcess::NotRunning;
                          },
                          10000) &&
                      m_monitor.state() == QProcess::Running;
    }
    ~ChooserRequests()
    {
        m_monitor.kill();
        m_monitor.waitForFinished(5000);
    }
    bool isListening() const { return m_listening; }
    int count()
    {
        m_seen += m_monitor.readAllStandardOutput();
        return int(m_seen.count("member=Start"));
    }

private:
    QProcess m_monitor;
    QByteArray m_seen;
    bool m_listening = false;
};

// Where the trace puts the pointer at its rest `k`, `frame` (composed by `plan`) holds a cursor
// that the recording's picture `source` there does not (mutter sent it beside the picture),
// and none where it rested next.
void expectTheCursorOnlyAt(const QImage& frame, const FramePlan& plan, const QImage& source,
                           const std::vector<TracedRest>& rests, std::size_t k, const char* in)
{
    const QRectF box = cursorBox(rests[k].inTake);
    const QRect there = onStage(plan, box, source.size()).toAlignedRect();
    const int drawn = pixelsDrawnOver(frame.copy(there), source.copy(box.toAlignedRect()));
    const QRectF away = cursorBox(rests[(k + 1) % rests.size()].inTake);
    const QRect awayThere = onStage(plan, away, source.size()).toAlignedRect();
    const int drawnAway = pixelsDrawnOver(frame.copy(awayThere), source.copy(away.toAlignedRect()));
    std::printf(
        "journey: %s at %.2f s: %d of %d pixels drawn over the recording at %d,%d; %d of %d at "
        "the next rest\n",
        in, rests[k].time, drawn, there.width() * there.height(), there.x(), there.y(), drawnAway,
        awayThere.width() * awayThere.height());
    EXPECT_GT(drawn, there.width() * there.height() / 12)
        << "no cursor in " << in << " at " << there.x() << "," << there.y();
    EXPECT_LT(drawnAway, awayThere.width() * awayThere.height() / 100)
        << "something drawn in " << in << " where the pointer was not";
}

// The journey, in the process started on the desktop's Xwayland.
class GnomeApplicationJourney : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        const QString lines = qEnvironmentVariable(kDesktopVariable);
        if (lines.isEmpty())
            GTEST_SKIP() << "runs on the desktop that GnomeApplication starts";
        desktopEnvironment = lines.split('\n');
        ASSERT_TRUE(desktopBus().isConnected());
        if (!sound.isRunning())
            GTEST_SKIP() << "pulseaudio could not be started";
        // A user who has let applications take screenshots before (GNOME asks that once, at the
        // first still, in a dialog of its own): the display picker lies over a still.
        QDBusMessage allow = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.impl.portal.PermissionStore"),
            QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"),
            QStringLiteral("org.freedesktop.impl.portal.PermissionStore"),
            QStringLiteral("SetPermission"));
        allow << QStringLiteral("screenshot") << true << QStringLiteral("screenshot") << QString()
              << QStringList{QStringLiteral("yes")};
        const QDBusMessage allowed = desktopBus().call(allow);
        ASSERT_NE(allowed.type(), QDBusMessage::ErrorMessage)
            << allowed.errorMessage().toStdString();
        input = std::make_unique<test::MutterRemoteDesktop>(desktopBus());
        ASSERT_TRUE(input->isRunning()) << input->error().toStdString();
        const auto nodes = test::pipeWireNodesOf(desktopEnvironment);
        ASSERT_TRUE(nodes) << "pw-dump failed";
        nodesBefore = *nodes;
        choosers = std::make_unique<ChooserRequests>(
            desktopValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")));
        ASSERT_TRUE(choosers->isListening()) << "dbus-monitor did not listen to the desktop's bus";

        previousSession = qgetenv("XDG_SESSION_TYPE");
        qputenv("XDG_SESSION_TYPE", "wayland");
        screen = std::make_shared<WaylandDesktopScreen>([this] { return desktopBus(); });
        AppModelOptions options = test::waylandApplicationOptions(screen);
        shell = std::make_unique<ApplicationShell>(std::move(options));
        test::signInForShortRecordings(shell->model());
        panel = dynamic_cast<RecordingBarPanel*>(&shell->recordingBar());
        ASSERT_NE(panel, nullptr);
        shell->start();
        ASSERT_TRUE(test::waitFor([&] { return panel->isVisible() && panel->bar()->isVisible(); }))
            << logText();
    }
    void TearDown() override
    {
        shell.reset();
        if (screen)
            screen->close();
        if (testWindow.state() != QProcess::NotRunning) {
            testWindow.closeWriteChannel();
            if (!testWindow.waitForFinished(5000))
                testWindow.kill();
        }
        input.reset();
        if (!previousSession.isNull())
            qputenv("XDG_SESSION_TYPE", previousSession);
    }

    QString desktopValue(const QString& name) const
    {
        for (const QString& line : desktopEnvironment)
            if (line.startsWith(name + QLatin1Char('=')))
                return line.mid(name.size() + 1);
        return {};
    }
    QDBusConnection desktopBus() const
    {
        return QDBusConnection::connectToBus(
            desktopValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")),
            QStringLiteral("frambolt-gnome-journey-desktop"));
    }
    bool isRecording() { return shell->flows().captureFlow().recordingState().isRecording; }
    std::string logText() const { return shell->model().appLog().logs().join('\n').toStdString(); }

    // Clicks at the widget's centre through the compositor: the pointer comes from beside it
    // and the button is pressed once the widget has the pointer over it.
    void click(const QWidget& widget)
    {
        const QPoint at = centreOf(widget);
        ASSERT_TRUE(input->movePointer(at.x() + (at.x() > 40 ? -30 : 30), at.y()))
            << input->error().toStdString();
        ASSERT_TRUE(input->movePointer(at.x(), at.y())) << input->error().toStdString();
        EXPECT_TRUE(test::waitFor([&] { return widget.underMouse(); }, 5000))
            << "the pointer did not reach the widget at " << at.x() << "," << at.y();
        ASSERT_TRUE(input->click()) << input->error().toStdString();
    }
    // Waits for `done`, answering GNOME's chooser whenever Frambolt says it waits for it.
    // Answers are spaced wider than a double click, which the chooser's list would take for
    // another gesture. How many answers it took.
    int untilAnswered(const std::function<bool()>& done, int timeoutMs = 60000)
    {
        int answers = 0;
        QElapsedTimer sinceAnswer;
        const bool reached = test::waitFor(
            [&] {
                if (done())
                    return true;
                const DesktopWaitWindow* waiting = visibleTopLevel<DesktopWaitWindow>();
                if (waiting && waiting->text().contains(QStringLiteral("chooser")) &&
                    (!sinceAnswer.isValid() || sinceAnswer.elapsed() > 800)) {
                    test::answerScreenShareChooser(*input);
                    sinceAnswer.start();
                    ++answers;
                }
                return false;
            },
            timeoutMs);
        EXPECT_TRUE(reached) << logText();
        return answers;
    }
    // Stops the recording from its strip, through the compositor, and waits for the card.
    CapturePreviewCardView* stopFromTheStrip()
    {
        RecordingHUDControls* strip = nullptr;
        EXPECT_TRUE(test::waitFor([&] {
            return (strip = visibleTopLevel<RecordingHUDControls>());
        })) << "no stop control shows";
        if (!strip)
            return nullptr;
        click(strip->stopButton());
        EXPECT_TRUE(test::waitFor([&] { return !isRecording(); }, 15000))
            << "the stop control did not stop the recording\n"
            << logText();
        CapturePreviewPanel& card = shell->navigator().capturePreviewPanel();
        EXPECT_TRUE(test::waitFor([&] { return card.card() && card.panel()->isVisible(); }, 30000))
            << logText();
        return card.card();
    }
    // The newest take the log names.
    QString lastTake() const
    {
        const QString said = QStringLiteral("Stopped screen recording: ");
        const QStringList lines = shell->model().appLog().logs().filter(said);
        if (lines.isEmpty())
            return {};
        return lines.front().mid(lines.front().indexOf(said) + said.size());
    }
    // Neither Frambolt's stream nor the desktop's is left at the PipeWire server: the nodes
    // are the ones there before the first take.
    void expectNoNodeLeft(const char* after)
    {
        std::optional<QStringList> nodes;
        EXPECT_TRUE(test::waitFor(
            [&] {
                nodes = test::pipeWireNodesOf(desktopEnvironment);
                return nodes && *nodes == nodesBefore;
            },
            20000))
            << after << ": nodes before: " << nodesBefore.join(", ").toStdString()
            << "; after: " << (nodes ? nodes->join(", ").toStdString() : "(no pw-dump)");
    }
    // A plain window of the shell's (helpers/gnome_test_window.py), shown at its size.
    bool openTestWindow()
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        for (const char* name : {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"})
            environment.insert(QString::fromLatin1(name), desktopValue(QString::fromLatin1(name)));
        testWindow.setProcessEnvironment(environment);
        testWindow.start(
            QStringLiteral("/usr/bin/python3"),
            {test::sourceTreePath(QStringLiteral("tests/helpers/gnome_test_window.py")),
             QStringLiteral("Frambolt test window"), QString::number(kTestWindow.width()),
             QString::number(kTestWindow.height()), QStringLiteral("#3080e0")});
        QByteArray out;
        test::waitFor(
            [&] {
                out += testWindow.readAllStandardOutput();
                return out.contains("SHOWN") || testWindow.state() == QProcess::NotRunning;
            },
            30000);
        return out.contains("SHOWN");
    }

    // The display take: the bar's Display, GNOME's chooser, the pointer over the take, the
    // strip's stop; the editor on the take. Its path.
    QString recordTheDisplayWithThePointer();
    void expectTheTraceFollowsThePath(const QString& take, std::vector<TracedRest>& rests);
    void expectTheEditorDrawsTheCursor(EditorWindow& editor, const QString& take,
                                       const std::vector<TracedRest>& rests);
    void expectTheExportDrawsTheCursor(EditorWindow& editor, const QString& take,
                                       const std::vector<TracedRest>& rests);

    QStringList desktopEnvironment;
    test::PrivateSoundServer sound{test::PrivateSoundServer::nullSinkOnly()};
    std::unique_ptr<test::MutterRemoteDesktop> input;
    QStringList nodesBefore;
    std::unique_ptr<ChooserRequests> choosers;
    QProcess testWindow;
    QByteArray previousSession;
    std::shared_ptr<WaylandDesktopScreen> screen;
    std::unique_ptr<ApplicationShell> shell;
    RecordingBarPanel* panel = nullptr;
};

QString GnomeApplicationJourney::recordTheDisplayWithThePointer()
{
    click(panel->bar()->modeButton(CaptureMode::display));
    // GNOME's chooser for the still the picker lies over, or at the record button.
    DisplaySelectionView* display = nullptr;
    untilAnswered([&] {
        display = visibleTopLevel<DisplaySelectionView>();
        return (display && display->holdsKeyboard()) || isRecording();
    });
    if (display && !isRecording()) {
        test::spinEventLoop(150); // first paint
        click(display->recordButton());
        untilAnswered([&] { return isRecording(); });
    }
    if (!isRecording())
        return {};
    for (const QPoint& at : kPointerPath) {
        EXPECT_TRUE(input->movePointer(at.x(), at.y())) << input->error().toStdString();
        const QDateTime from = QDateTime::currentDateTimeUtc();
        test::waitFor([&] { return from.msecsTo(QDateTime::currentDateTimeUtc()) >= kRestMs; },
                      kRestMs + 2000);
    }
    if (!stopFromTheStrip())
        return {};
    EXPECT_EQ(choosers->count(), 1) << "GNOME's chooser was asked for more than once";
    expectNoNodeLeft("after the display take");
    return lastTake();
}

// A cursor sample for about every frame, each rest of the pointer among them at its place in
// the take's pixels, in the order it was moved.
void GnomeApplicationJourney::expectTheTraceFollowsThePath(const QString& take,
                                                           std::vector<TracedRest>& rests)
{
    const QJsonObject video = test::ffprobeStream(test::probeWithFfprobe(take), "video");
    const QSizeF takeSize(video.value("width").toInt(), video.value("height").toInt());
    ASSERT_FALSE(takeSize.isEmpty()) << take.toStdString();
    const std::optional<QUrl> sidecar =
        MouseTraceZoomService::sidecarURL(QUrl::fromLocalFile(take));
    ASSERT_TRUE(sidecar) << take.toStdString();
    const auto trace = MouseTraceZoomService::load(*sidecar);
    ASSERT_TRUE(trace && trace->cursorSamples) << sidecar->toLocalFile().toStdString();
    const std::vector<MouseTraceSample>& samples = *trace->cursorSamples;
    const int frames = frameCount(take);
    std::printf("journey: %zu cursor samples, %d frames of %gx%g\n", samples.size(), frames,
                takeSize.width(), takeSize.height());
    EXPECT_NEAR(double(samples.size()) / std::max(frames, 1), 1.0, 0.2)
        << samples.size() << " cursor samples, " << frames << " frames";
    const QSizeF monitor = test::PrivateGnomeDesktop::monitorSize;
    std::size_t from = 0;
    for (const QPoint& at : kPointerPath) {
        const QPointF expected(at.x() / monitor.width() * takeSize.width(),
                               at.y() / monitor.height() * takeSize.height());
        std::vector<double> times;
        for (std::size_t i = from; i < samples.size(); ++i) {
            const MouseTraceSample& s = samples[i];
            if (!s.normalizedX || !s.normalizedY)
                continue;
            const QPointF inTake(*s.normalizedX * takeSize.width(),
                                 *s.normalizedY * takeSize.height());
            if (std::abs(inTake.x() - expected.x()) <= 2 &&
                std::abs(inTake.y() - expected.y()) <= 2) {
                times.push_back(s.timeOffsetSeconds);
                from = i;
            } else if (!times.empty()) {
                break;
            }
        }
        EXPECT_GE(int(times.size()), kRestMs * 30 / 1000 / 2)
            << "the trace holds the rest at " << at.x() << "," << at.y() << " for " << times.size()
            << " samples";
        std::printf("journey: the trace holds %d,%d (%.1f,%.1f in the take) in %zu samples\n",
                    at.x(), at.y(), expected.x(), expected.y(), times.size());
        if (!times.empty())
            rests.push_back({at, times[times.size() / 2], expected});
    }
}

void GnomeApplicationJourney::expectTheEditorDrawsTheCursor(EditorWindow& editor,
                                                            const QString& take,
                                                            const std::vector<TracedRest>& rests)
{
    auto* stage = editor.findChild<LivePreviewStageWidget*>();
    ASSERT_NE(stage, nullptr);
    FramboltEditorView& view = editor.editor();
    for (std::size_t k = 0; k < rests.size(); ++k) {
        const TracedRest& rest = rests[k];
        SCOPED_TRACE(testing::Message() << "the rest at " << rest.at.x() << "," << rest.at.y());
        view.setPlaybackTime(rest.time, true);
        ASSERT_TRUE(test::waitFor(
            [&] {
                return !stage->isWaitingForFrame() && !stage->lastFrame().isNull() &&
                       std::abs(stage->lastFrameTime() - rest.time) < 0.01;
            },
            15000));
        const QImage shown = stage->lastFrame();
        const auto snapshot = view.controllers().preview().frameSnapshots().snapshot();
        ASSERT_TRUE(snapshot);
        const FramePlan plan = planFrame(*snapshot, rest.time);
        const QImage source = frameOf(take, stage->lastFrameSourceTime().value_or(rest.time));
        ASSERT_FALSE(source.isNull());
        expectTheCursorOnlyAt(shown, plan, source, rests, k, "the preview");
        if (k == 0) {
            keepPicture(shown, QStringLiteral("editor-preview-frame"));
            keepPicture(source, QStringLiteral("take-frame-without-cursor"));
            keepPicture(editor.grab().toImage(), QStringLiteral("editor-window"));
        }
    }
}

void GnomeApplicationJourney::expectTheExportDrawsTheCursor(EditorWindow& editor,
                                                            const QString& take,
                                                            const std::vector<TracedRest>& rests)
{
    FramboltEditorView& view = editor.editor();
    view.controllers().workspace().changeStoredSettings([](EditorSettings& settings) {
        settings.setExportTarget(EditorExportTarget::video);
        settings.setExportResolution(EditorExportResolution::p720);
        settings.setExportFPS(EditorExportFPS::fps30);
    });
    view.controllers().exports().startExport(false);
    ASSERT_TRUE(view.state().exportProgress.isExporting) << logText();
    ASSERT_TRUE(test::waitFor([&] { return !view.state().exportProgress.isExporting; }, 180000))
        << logText();
    const auto output = view.controllers().exports().lastExportOutputURL();
    ASSERT_TRUE(output) << logText();
    const QString exported = output->toLocalFile();
    EXPECT_TRUE(exported.endsWith(QStringLiteral(".mp4"))) << exported.toStdString();
    const QJsonObject video = test::ffprobeStream(test::probeWithFfprobe(exported), "video");
    const QSize exportSize(video.value("width").toInt(), video.value("height").toInt());
    ASSERT_FALSE(exportSize.isEmpty()) << exported.toStdString();
    const auto previewSnapshot = view.controllers().preview().frameSnapshots().snapshot();
    ASSERT_TRUE(previewSnapshot);
    FrameProjectSnapshot snapshot = *previewSnapshot;
    snapshot.settings.stageSize = exportSize;
    snapshot.settings.target = FrameRenderTarget::exportVideo;
    for (std::size_t k = 0; k < rests.size(); ++k) {
        const TracedRest& rest = rests[k];
        SCOPED_TRACE(testing::Message() << "the rest at " << rest.at.x() << "," << rest.at.y());
        const QImage frame = frameOf(exported, rest.time);
        const QImage source = frameOf(take, rest.time);
        ASSERT_FALSE(frame.isNull());
        ASSERT_FALSE(source.isNull());
        const FramePlan plan = planFrame(snapshot, rest.time);
        expectTheCursorOnlyAt(frame, plan, source, rests, k, "the export");
        if (k == 0)
            keepPicture(frame, QStringLiteral("exported-frame"));
    }
}

TEST_F(GnomeApplicationJourney, DISABLED_InnerDisplayWithThePointerThenAWindowOfOnePick)
{
    // a. The display, the pointer moved over it; the editor and the export draw its cursor.
    const QString take = recordTheDisplayWithThePointer();
    ASSERT_TRUE(QFileInfo::exists(take)) << take.toStdString() << "\n" << logText();
    std::vector<TracedRest> rests;
    expectTheTraceFollowsThePath(take, rests);
    ASSERT_FALSE(rests.empty());
    EditorWindow* editor =
        test::openTheCardsTakeInTheEditor(*shell, [this](const QWidget& widget) { click(widget); });
    ASSERT_NE(editor, nullptr) << logText();
    // The take as the editor holds it (its project keeps the file).
    const QString opened = test::screenTakeOf(*editor);
    ASSERT_TRUE(QFileInfo::exists(opened)) << opened.toStdString();
    expectTheEditorDrawsTheCursor(*editor, opened, rests);
    expectTheExportDrawsTheCursor(*editor, opened, rests);
    editor->close();
    ASSERT_TRUE(test::waitFor([&] { return shell->navigator().editorWindows().empty(); }, 30000));

    // b. A window: the bar's Window goes to GNOME's chooser, answered once; Frambolt's own
    // window picker never shows, and the take is the window at its size.
    ASSERT_TRUE(openTestWindow()) << "the test window did not show: "
                                  << testWindow.readAllStandardError().toStdString();
    ASSERT_TRUE(
        test::waitFor([&] { return panel->isVisible() && panel->bar()->isVisible(); }, 30000))
        << logText();
    bool pickerShown = false;
    const int choosersBefore = choosers->count();
    click(panel->bar()->modeButton(CaptureMode::window));
    untilAnswered([&] {
        pickerShown = pickerShown || visibleTopLevel<WindowSelectionView>() != nullptr;
        return isRecording();
    });
    EXPECT_FALSE(pickerShown) << "Frambolt's window picker showed on GNOME";
    EXPECT_EQ(choosers->count() - choosersBefore, 1)
        << "GNOME's chooser was asked for more than once";
    ASSERT_TRUE(isRecording()) << logText();
    const QDateTime from = QDateTime::currentDateTimeUtc();
    test::waitFor([&] { return from.msecsTo(QDateTime::currentDateTimeUtc()) >= 1500; }, 5000);
    EXPECT_FALSE(pickerShown);
    ASSERT_NE(stopFromTheStrip(), nullptr);
    const QString windowTake = lastTake();
    ASSERT_NE(windowTake, take) << logText();
    ASSERT_TRUE(QFileInfo::exists(windowTake)) << windowTake.toStdString();
    const QJsonObject video = test::ffprobeStream(test::probeWithFfprobe(windowTake), "video");
    EXPECT_EQ(video.value("width").toInt(), kTestWindow.width()) << windowTake.toStdString();
    EXPECT_EQ(video.value("height").toInt(), kTestWindow.height()) << windowTake.toStdString();
    // The window's blue to its corners, none of the desktop around it.
    const QImage windowFrame = frameOf(windowTake, 0.5);
    ASSERT_FALSE(windowFrame.isNull());
    keepPicture(windowFrame, QStringLiteral("window-take-frame"));
    for (const QPoint at : {QPoint(2, 2), QPoint(637, 397), QPoint(320, 200)}) {
        const QColor colour = windowFrame.pixelColor(at);
        EXPECT_NEAR(colour.red(), 0x30, 16) << at.x() << "," << at.y();
        EXPECT_NEAR(colour.green(), 0x80, 16) << at.x() << "," << at.y();
        EXPECT_NEAR(colour.blue(), 0xe0, 16) << at.x() << "," << at.y();
    }

    // c. Neither take left a stream behind.
    expectNoNodeLeft("after the window take");
}

} // namespace gnome_recording_journey
} // namespace frambolt
