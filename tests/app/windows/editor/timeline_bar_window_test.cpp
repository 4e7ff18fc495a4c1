// The timeline bar in a real editor window under Xvfb, on projects made from generated
// media, driven by mouse events sent to its painted parts.

#include "app/model/editor_session_builder.h"
#include "app/services/system_sleep_monitor.h"
#include "app/windows/editor/editor_window.h"
#include "app/model/editor_window_notices.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/ui/shell/editor_workspace.h"
#include "editor/ui/timeline/timeline_bar.h"
#include "editor/ui/timeline/timeline_row_labels.h"
#include "editor/ui/timeline/timeline_scrub_controls.h"
#include "editor/ui/timeline/timeline_scrub_strip.h"
#include "editor/ui/timeline/timeline_track_canvas.h"
#include "project/timeline_queries.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "support/widget_screenshots.h"
#include "editor/preview/preview_controller.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Sends one mouse event straight to a widget, at a point of it.
void sendMouse(QWidget* widget, QEvent::Type type, QPointF point,
               Qt::MouseButton button = Qt::LeftButton)
{
    // Qt's buttons() lists what is still down after the event: nothing after a release, the button
    // itself after a press. A move with the default button therefore counts as a drag, and a move
    // with Qt::NoButton as a plain hover.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                  : type == QEvent::MouseMove && button == Qt::NoButton
                                      ? Qt::MouseButtons(Qt::NoButton)
                                      : Qt::MouseButtons(button);
    // By Qt's convention a move names no button of its own, so the held ones appear only in
    // buttons(). The global position is derived from the local one, so handlers that read either
    // see the same place.
    QMouseEvent event(type, point, widget->mapToGlobal(point),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    // sendEvent delivers before it returns and leaves ownership with the caller, so the event can
    // live on the stack and a test can read the changed state on the next line.
    QApplication::sendEvent(widget, &event);
}

void click(QWidget* widget, QPointF point)
{
    // Both events share one point with no move between them, so the pair amounts to no drag
    // distance.
    sendMouse(widget, QEvent::MouseButtonPress, point);
    sendMouse(widget, QEvent::MouseButtonRelease, point);
}

// Fixture that makes the media files once for the suite and gives each test its own window,
// settings and notices. A test calls open() first, because the helpers below it go through
// m_window, which is null until then.
class TimelineBarWindowTest : public test::TempHomeTest {
protected:
    static void SetUpTestSuite()
    {
        s_media = new QTemporaryDir;
        // A path is stored in s_video or s_tone only when its file was generated, so an empty
        // string marks a failure, which SetUp then reports for each test.
        const QString path = s_media->filePath(QStringLiteral("Talk take.mp4"));
        test::GeneratedVideo recording;
        recording.width = 640;
        recording.height = 360;
        // The tests' positions count on these 10 s: at 100 % zoom a quarter of the strip is 2.5 s.
        recording.seconds = 10;
        if (test::generateVideo(path, recording))
            s_video = path;
        const QString tone = s_media->filePath(QStringLiteral("Music.m4a"));
        // The 4 s match the duration that the tests give their music clips.
        if (test::generateTone(tone, 4))
            s_tone = tone;
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the generated files from disk.
        delete s_media;
        s_media = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, where
        // deleting the null m_window does nothing.
        ASSERT_FALSE(s_video.isEmpty());
        ASSERT_FALSE(s_tone.isEmpty());
    }
    // The window goes before the fixture's members are destroyed, since it was constructed with
    // notices, settings and sleepMonitor.
    void TearDown() override { delete m_window; }

    // Opens the generated video in a new window and returns once the window is exposed and the
    // editor has started. The waits use EXPECT because ASSERT cannot be used in a function that
    // returns a value, so after a timeout the test goes on with the window as it is.
    EditorWindow* open()
    {
        EditorSession session = buildEditorSession(QUrl::fromLocalFile(s_video), std::nullopt);
        m_window =
            new EditorWindow(session, nullptr, notices, MenuCommands{}, settings, sleepMonitor);
        m_window->show();
        // windowHandle() is null until the native window exists, so it is tested before
        // isExposed() is asked.
        EXPECT_TRUE(test::waitFor(
            [&] { return m_window->windowHandle() && m_window->windowHandle()->isExposed(); }));
        EXPECT_TRUE(test::waitFor([&] { return m_window->editor().hasStarted(); }));
        return m_window;
    }
    TimelineBar* bar() const
    {
        // The cast is unchecked and relies on the timelineBar slot holding a TimelineBar.
        return static_cast<TimelineBar*>(
            m_window->workspace().slotWidget(WorkspaceSlot::timelineBar));
    }
    FramboltEditorView& editor() const { return m_window->editor(); }
    // Searches the frame the bar holds now and gives -1 when the row is absent. Rows can come and
    // go with the project, so look the index up again after a change instead of keeping it.
    int rowIndex(const QString& id) const
    {
        const auto& rows = bar()->frame().rows;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].id == id)
                return int(i);
        }
        return -1;
    }
    // Hovers the row's label and presses one of its lane buttons.
    void pressLaneButton(const QString& rowID, TimelineLaneButton button)
    {
        TimelineRowLabels* labels = bar()->rowLabels();
        const int row = rowIndex(rowID);
        // ASSERT leaves only this helper, not the calling test, so a missing row shows up as a
        // failure here and the test carries on.
        ASSERT_GE(row, 0);
        // The hover has to come first: a row that is neither hovered nor hidden offers no
        // rectangle for its mute button. Ten pixels below the row's top lands inside the row.
        sendMouse(labels, QEvent::MouseMove, QPointF(10, timelineRowTop(row) + 10), Qt::NoButton);
        const auto rect = labels->laneButtonRect(row, button);
        ASSERT_TRUE(rect);
        click(labels, rect->center());
    }

    static inline QTemporaryDir* s_media = nullptr;
    static inline QString s_video;
    static inline QString s_tone;
    // The ini file lies in the test's own home folder, so tests share no stored settings. The base
    // class provides home, which therefore exists before this member is built.
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    EditorWindowNotices notices;
    SystemSleepMonitor sleepMonitor;
    EditorWindow* m_window = nullptr;
};

TEST_F(TimelineBarWindowTest, AScrubWhilePlayingPausesAndResumesAndWhilePausedStaysPaused)
{
    open();
    TimelineScrubStrip* strip = bar()->scrubStrip();
    // Positions below are fractions of the width, so the layout must have given the strip a real
    // size first.
    ASSERT_TRUE(test::waitFor([&] { return strip->width() > 100; }));
    const double width = strip->width(); // 100 %: the whole 10 s track is visible
    editor().controllers().preview().togglePlayback();
    ASSERT_TRUE(editor().state().playback.isPlaybackActive);

    // The press alone pauses playback and seeks: 0.25 of the width on a 10 s track is 2.5 s. The
    // move that follows to 0.5 gives 5 s.
    sendMouse(strip, QEvent::MouseButtonPress, QPointF(width * 0.25, 12));
    EXPECT_FALSE(editor().state().playback.isPlaybackActive);
    EXPECT_TRUE(editor().state().playback.isScrubbingTimeline);
    EXPECT_NEAR(editor().state().playbackTime, 2.5, 0.05);
    sendMouse(strip, QEvent::MouseMove, QPointF(width * 0.5, 12));
    EXPECT_NEAR(editor().state().playbackTime, 5, 0.05);
    sendMouse(strip, QEvent::MouseMove, QPointF(-200, 12)); // left of the strip: time 0
    EXPECT_NEAR(editor().state().playbackTime, 0, 0.01);
    sendMouse(strip, QEvent::MouseMove, QPointF(width * 0.6, 12));
    sendMouse(strip, QEvent::MouseButtonRelease, QPointF(width * 0.6, 12));
    EXPECT_FALSE(editor().state().playback.isScrubbingTimeline);
    // Playback resumes because it was running when the press came.
    EXPECT_TRUE(editor().state().playback.isPlaybackActive);
    // Only a lower bound is checked, since the resumed playback may already have moved on from 0.6
    // x 10 = 6 s.
    EXPECT_GE(editor().state().playbackTime, 6 - 0.05);

    // Pausing before the second scrub leaves the release nothing to resume, so the time must stay
    // at 0.1 x 10 = 1 s.
    editor().controllers().preview().togglePlayback();
    ASSERT_FALSE(editor().state().playback.isPlaybackActive);
    sendMouse(strip, QEvent::MouseButtonPress, QPointF(width * 0.1, 12));
    sendMouse(strip, QEvent::MouseButtonRelease, QPointF(width * 0.1, 12));
    EXPECT_FALSE(editor().state().playback.isPlaybackActive);
    EXPECT_NEAR(editor().state().playbackTime, 1, 0.05);
    EXPECT_EQ(strip->readoutText(), "0:01.00 / 0:10.00");
}

// How many pixels of a strip's box are drawn as bright as the readout's text (white at 0.65
// over the dark bar); the ruler's labels (white at 0.34) and ticks stay below.
int readoutBrightPixels(QWidget& strip, const QRect& box)
{
    // The grab is in device pixels, so the box is scaled by the pixel ratio before it is read. The
    // limit of 140 lies between the two kinds of text: over black, white at 0.65 gives about 166
    // and white at 0.34 about 87.
    const QImage image = strip.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = image.devicePixelRatio();
    int bright = 0;
    for (int y = int(box.top() * ratio); y < int(box.bottom() * ratio); ++y)
        for (int x = int(box.left() * ratio); x < int(box.right() * ratio); ++x)
            bright += qGray(image.pixel(x, y)) > 140 ? 1 : 0;
    return bright;
}

// The readout in view at every zoom: at the track's end while it is in view, else at the
// strip's right edge, over no ruler label.
TEST_F(TimelineBarWindowTest, TheTimeReadoutStaysInViewAtEveryZoom)
{
    open();
    TimelineScrubStrip* strip = bar()->scrubStrip();
    ASSERT_TRUE(test::waitFor([&] { return strip->width() > 300; }));
    // With the playhead at 0 s, its line stays away from the right part of the readout, whose
    // bright pixels are counted below.
    editor().setPlaybackTime(0, true);
    const struct {
        double zoom;
        bool toTheEnd;
    } cases[] = {{100, false}, {300, false}, {300, true}, {800, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " %" << (c.toTheEnd ? ", at the end" : ""));
        editor().controllers().timeline().view().setTimelineZoomPercent(c.zoom);
        QScrollBar* scroll = bar()->horizontalScrollBar();
        if (c.zoom > 100) {
            // A QScrollBar clamps its value to its range, so setting the end before the range has
            // grown would leave it at 0. At 100 % the whole track fits, and waiting for a range
            // would time out.
            ASSERT_TRUE(test::waitFor([&] { return scroll->maximum() > 0; }));
        }
        scroll->setValue(c.toTheEnd ? scroll->maximum() : 0);
        test::settle();
        // toAlignedRect rounds outwards, so the whole readout, fractions included, must fit in the
        // strip.
        const QRect box = strip->readoutRect().toAlignedRect();
        EXPECT_TRUE(strip->rect().contains(box)) << box.x() << "+" << box.width();
        // QRect::right() is the last pixel inside, hence the + 1. In a strip 600 wide the box must
        // end at 592. The same margin holds in all four cases, because at 100 % the track's end is
        // also the strip's right edge.
        EXPECT_EQ(box.right() + 1, strip->width() - 8);
        // The text's right part: clear of the playhead at 0 s.
        const QRect text(strip->width() - 8 - 90, 4, 90, 16);
        // A readout placed correctly but left unpainted, or covered, would pass the checks on its
        // rectangle; counting bright pixels catches that.
        EXPECT_GT(readoutBrightPixels(*strip, text), 20);
        if (c.zoom == 300 && !c.toTheEnd)
            test::saveWidgetScreenshot(*bar(), QStringLiteral("timeline-readout-300"));
    }
    EXPECT_EQ(strip->readoutText(), "0:00.00 / 0:10.00");
}

TEST_F(TimelineBarWindowTest, TheResizeHandleStopsAtTheLimitsAndHoverWaitsMeanwhile)
{
    open();
    QWidget* handle = bar()->resizeHandle();
    const QPointF grip(handle->width() / 2.0, 3);
    sendMouse(handle, QEvent::MouseButtonPress, grip);
    EXPECT_TRUE(editor().controllers().workspace().state().isResizingTimelineBar);
    // The limits, 138 and 500, lie 362 px apart, so a drag of 1000 px passes them from any height
    // between and the result does not depend on where the bar started.
    sendMouse(handle, QEvent::MouseMove, grip + QPointF(0, -1000));
    EXPECT_EQ(editor().controllers().workspace().state().timelineBarHeight, 500);
    ASSERT_TRUE(test::waitFor([&] { return bar()->height() == 500; }));
    // The bar's other parts keep 53 px at either limit: 500 - 53 = 447 here and 138 - 53 = 85 at
    // the end.
    EXPECT_EQ(bar()->trackCanvas()->height(), 447);
    // Hovering a control during the resize changes nothing.
    TimelineIconButton* play = bar()->controls()->button(QStringLiteral("timeline_play"));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), play->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(play, &enter);
    // The enter event reached the button directly, so it is the running resize that keeps the
    // hover from registering.
    EXPECT_FALSE(play->isHovered());
    sendMouse(handle, QEvent::MouseMove, grip + QPointF(0, 1000));
    EXPECT_EQ(editor().controllers().workspace().state().timelineBarHeight, 138);
    // The release ends the resize and keeps the height that the last move set.
    sendMouse(handle, QEvent::MouseButtonRelease, grip + QPointF(0, 1000));
    EXPECT_FALSE(editor().controllers().workspace().state().isResizingTimelineBar);
    ASSERT_TRUE(test::waitFor([&] { return bar()->height() == 138; }));
    EXPECT_EQ(bar()->trackCanvas()->height(), 85);
}

TEST_F(TimelineBarWindowTest, EmptyUndoAndRedoDrawDimAndDoNotHighlight)
{
    open();
    // This handler discards the project it is handed, so nothing is written through it.
    editor().document().setPersistHandler([](const ZelProjectFile&) {});
    // Both buttons are dim only while the history is empty, so this is checked before they are
    // looked at.
    ASSERT_FALSE(editor().undoHistory().canUndo());
    TimelineScrubControls* controls = bar()->controls();
    for (const char* id : {"timeline_undo", "timeline_redo"}) {
        TimelineIconButton* button = controls->button(QString::fromLatin1(id));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isEnabled());
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(button, &enter);
        // A disabled button still notes the pointer, but its tint stays at 0.36 and no highlight
        // appears.
        EXPECT_TRUE(button->isHovered());
        EXPECT_EQ(button->tintOpacity(), 0.36);
        EXPECT_FALSE(button->showsHighlight());
    }
    // The enabled play button is the counterpart: hovering raises its tint from 0.76 to 0.94 and
    // brings the highlight.
    TimelineIconButton* play = controls->button(QStringLiteral("timeline_play"));
    EXPECT_EQ(play->tintOpacity(), 0.76);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), play->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(play, &enter);
    EXPECT_EQ(play->tintOpacity(), 0.94);
    EXPECT_TRUE(play->showsHighlight());
    EXPECT_EQ(play->toolTip(), "Play (Space)");
    EXPECT_EQ(controls->button(QStringLiteral("timeline_undo"))->toolTip(), "Undo (Ctrl+Z)");
    EXPECT_EQ(controls->button(QStringLiteral("timeline_redo"))->toolTip(), "Redo (Ctrl+Shift+Z)");
    test::settle();
    test::saveWidgetScreenshot(*bar(), QStringLiteral("timeline-controls-disabled-undo"));
}

TEST_F(TimelineBarWindowTest, MutingTheCameraRowMutesItsSoundHidingDoesNotAndOneUndoRestores)
{
    open();
    // An edited copy goes back through one commitTimeline call, so all the clips arrive in a
    // single change.
    TimelineProject timeline = editor().state().editorTimeline;
    const QUrl video = QUrl::fromLocalFile(s_video);
    TimelineClip camera;
    camera.id = QUuid::createUuid();
    camera.name = QStringLiteral("Camera take.mp4");
    camera.sourceURL = video;
    camera.startTime = 1;
    camera.duration = 4;
    // The copy keeps the camera clip's file and span, but needs an id of its own, because clips
    // are looked up by id.
    TimelineClip linked = camera;
    linked.id = QUuid::createUuid();
    linked.linkedClipID = camera.id;
    // It has no linkedClipID, so only the shared file and the overlap tie it to the camera: it
    // runs from 3 to 7 s, the camera clip from 1 to 5 s.
    TimelineClip sameFile = camera; // plays the camera's own file over an overlapping span
    sameFile.id = QUuid::createUuid();
    sameFile.startTime = 3;
    // The control case: it overlaps the camera clip too, from 1 to 4 s, but plays another file and
    // must stay audible.
    TimelineClip music;
    music.id = QUuid::createUuid();
    music.name = QStringLiteral("Music.m4a");
    music.sourceURL = QUrl::fromLocalFile(s_tone);
    music.startTime = 0;
    music.duration = 4;
    // The camera track is replaced, while the audio track is added to and keeps the clips it
    // already has.
    firstTrack(timeline, TimelineTrackKind::camera)->clips = {camera};
    auto& audio = firstTrack(timeline, TimelineTrackKind::audio)->clips;
    audio.push_back(linked);
    audio.push_back(sameFile);
    audio.push_back(music);
    editor().commitTimeline(timeline);
    // Reads the live state on every call, so it shows the effect of the latest press or undo. A
    // missing id records a failure and yields a default clip, which lets the remaining checks run.
    const auto clip = [&](const QUuid& id) {
        for (const TimelineTrack& track : editor().state().editorTimeline.tracks) {
            if (const TimelineClip* found = findClip(track.clips, id))
                return *found;
        }
        ADD_FAILURE() << "no clip";
        return TimelineClip{};
    };
    // The bar's rows follow the commit with a delay, and pressLaneButton needs the row to exist.
    ASSERT_TRUE(test::waitFor([&] { return rowIndex(QStringLiteral("row_camera")) >= 0; }));
    // Taken after the commit, so each undo below must take back just the button press and leave
    // the added clips in place.
    const auto before = editor().state().editorTimeline;

    pressLaneButton(QStringLiteral("row_camera"), TimelineLaneButton::mute);
    EXPECT_TRUE(clip(camera.id).isMuted);
    EXPECT_TRUE(clip(linked.id).isMuted);
    EXPECT_TRUE(clip(sameFile.id).isMuted);
    EXPECT_FALSE(clip(music.id).isMuted);
    const auto labels = bar()->rowLabels();
    // The help text names what the next press will do, so it turns to unmuting once the row is
    // muted.
    EXPECT_EQ(labels->laneControls(rowIndex(QStringLiteral("row_camera"))).mute->help,
              "Unmute all camera layers");
    test::settle();
    test::saveWidgetScreenshot(*bar(), QStringLiteral("timeline-camera-row-muted"));

    editor().undo();
    EXPECT_EQ(editor().state().editorTimeline, before);

    // Hiding concerns the picture only, so neither the linked clip nor the one sharing the file
    // may change.
    pressLaneButton(QStringLiteral("row_camera"), TimelineLaneButton::visibility);
    EXPECT_TRUE(clip(camera.id).isHidden);
    EXPECT_FALSE(clip(linked.id).isHidden);
    EXPECT_FALSE(clip(linked.id).isMuted);
    EXPECT_FALSE(clip(sameFile.id).isMuted);
    // The hidden row keeps its eye button without the pointer.
    sendMouse(labels, QEvent::MouseMove, QPointF(10, 2000), Qt::NoButton);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(labels, &leave);
    ASSERT_TRUE(test::waitFor([&] { return rowIndex(QStringLiteral("row_camera")) >= 0; }));
    const int cameraRow = rowIndex(QStringLiteral("row_camera"));
    EXPECT_TRUE(labels->laneButtonRect(cameraRow, TimelineLaneButton::visibility));
    // The missing mute button proves that the hover has ended, so the eye button above is there
    // because the row is hidden.
    EXPECT_FALSE(labels->laneButtonRect(cameraRow, TimelineLaneButton::mute));
    editor().undo();
    EXPECT_EQ(editor().state().editorTimeline, before);
}

// A project with three layers, a camera clip, an audio clip, 90 shape annotations and 100
// text annotations, at 100 % and at 800 % around its middle.
TEST_F(TimelineBarWindowTest, ADenseProjectDrawsCompactShapesAndAZoomPromptForText)
{
    open();
    TimelineProject timeline = editor().state().editorTimeline;
    TimelineTrack* screen = firstTrack(timeline, TimelineTrackKind::screen);
    ASSERT_EQ(screen->clips.size(), 1u);
    // This must be a copy: the clear() below destroys the clip it is taken from.
    const TimelineClip whole = screen->clips[0];
    // A clip may carry no editor state of its own, in which case the layers start from a default
    // one.
    const ZelEditorState look = whole.editorState.value_or(ZelEditorState{});
    screen->clips.clear();
    for (int i = 0; i < 3; ++i) {
        TimelineClip part = whole;
        part.id = QUuid::createUuid();
        part.startTime = i * 10.0 / 3;
        part.duration = 10.0 / 3;
        // The offset equals the start, so the three layers play successive thirds of the
        // recording, from 0, 3.33 and 6.67 s.
        part.sourceStartOffset = part.startTime;
        ZelEditorState partLook = look;
        partLook.annotations.clear();
        // The first layer gets no annotations, the second 90 shapes and the third 100 texts.
        for (int a = 0; i > 0 && a < (i == 1 ? 90 : 100); ++a) {
            ZelAnnotation annotation;
            annotation.id = QUuid::createUuid();
            annotation.color = {1, 1, 1, 1};
            annotation.lineWidth = 2;
            // Starts lie 0.03 s apart and each annotation lasts 0.4 s, so about 13 overlap at a
            // time.
            annotation.startTime = part.startTime + a * 0.03;
            annotation.duration = 0.4;
            if (i == 1) {
                annotation.toolRawValue = QStringLiteral("rectangle");
                annotation.geometry = ZelAnnotationGeometry::rect({0.1, 0.1, 0.2, 0.2});
                // Hides numbers 0, 9, 18 and so on up to 81, ten of the 90.
                annotation.isHidden = a % 9 == 0;
            } else {
                annotation.toolRawValue = QStringLiteral("text");
                annotation.geometry =
                    ZelAnnotationGeometry::text({0.5, 0.9}, QStringLiteral("Caption %1").arg(a));
            }
            partLook.annotations.push_back(annotation);
        }
        part.editorState = partLook;
        screen->clips.push_back(part);
    }
    TimelineClip camera = whole;
    camera.id = QUuid::createUuid();
    camera.name = QStringLiteral("Camera take.mp4");
    // The camera clip is copied from the screen clip and would otherwise carry its editor state
    // along.
    camera.editorState.reset();
    camera.startTime = 0.5;
    camera.duration = 2.5;
    firstTrack(timeline, TimelineTrackKind::camera)->clips = {camera};
    TimelineClip music;
    music.id = QUuid::createUuid();
    music.name = QStringLiteral("Music.m4a");
    music.sourceURL = QUrl::fromLocalFile(s_tone);
    music.startTime = 4;
    music.duration = 4;
    firstTrack(timeline, TimelineTrackKind::audio)->clips.push_back(music);
    editor().commitTimeline(timeline);
    editor().controllers().workspace().setTimelineBarHeight(220);

    // One row each for screen, camera, audio, shape annotations and text annotations.
    ASSERT_TRUE(test::waitFor([&] { return bar()->frame().rows.size() == 5; }));
    const int text = rowIndex(QStringLiteral("row_text_annotations"));
    const int shapes = rowIndex(QStringLiteral("row_shape_annotations"));
    TimelineTrackCanvas* canvas = bar()->trackCanvas();
    canvas->hitRegions(); // plans the rows
    EXPECT_TRUE(canvas->showsZoomPrompt(text));
    EXPECT_TRUE(canvas->isCompact(shapes));
    EXPECT_EQ(bar()->frame().rows[std::size_t(rowIndex(QStringLiteral("row_screen")))].clips.size(),
              3u);
    EXPECT_FALSE(bar()->horizontalScrollBar()->isVisible());
    test::settle();
    test::saveWidgetScreenshot(*bar(), QStringLiteral("timeline-dense-100"));
    test::saveWidgetScreenshot(*m_window, QStringLiteral("timeline-dense-window"));

    // Clicking the camera clip selects it.
    const auto cameraRect =
        canvas->itemRect(QStringLiteral("clip_camera_") + uuidString(camera.id));
    ASSERT_TRUE(cameraRect);
    sendMouse(canvas, QEvent::MouseMove, cameraRect->center(), Qt::NoButton);
    // The canvas knows the clip by its prefixed id, while the selection further down holds the
    // bare clip id.
    EXPECT_EQ(bar()->tools().hover().hoveredClipID(),
              QStringLiteral("clip_camera_") + uuidString(camera.id));
    click(canvas, cameraRect->center());
    EXPECT_EQ(editor().state().selection.selectedCameraClipID, camera.id);

    // The zoom centres on the playhead, so it is put in the middle of the track first.
    editor().setPlaybackTime(5, true);
    editor().controllers().timeline().view().setTimelineZoomPercent(800);
    ASSERT_TRUE(test::waitFor([&] { return bar()->horizontalScrollBar()->isVisible(); }));
    const double viewport = editor().state().timelineViewport.timelineTrackViewportWidth;
    // The track is now 8 viewports wide and its middle lies at 4, so the view starts half a
    // viewport earlier. With a viewport of 1000 the offset is 4000 - 500 = 3500.
    EXPECT_NEAR(editor().state().timelineViewport.timelineHorizontalScrollOffset,
                8 * viewport * 0.5 - viewport / 2, 1);
    EXPECT_NEAR(bar()->trackFollower().origin().x(),
                editor().state().timelineViewport.timelineHorizontalScrollOffset, 0.5);
    EXPECT_NEAR(bar()->stripFollower().origin().x(),
                editor().state().timelineViewport.timelineHorizontalScrollOffset, 0.5);
    // At 800 % only the text layers near the view are built, 320 pt wide each: drawn one by
    // one. The shape row keeps its compact form (it holds more than 80).
    canvas->hitRegions();
    EXPECT_FALSE(canvas->showsZoomPrompt(text));
    // The row held 100 layers at 100 %; staying within 80 shows that layers far from the view were
    // left out.
    EXPECT_LE(bar()->frame().rows[std::size_t(text)].clips.size(), 80u);
    test::settle();
    test::saveWidgetScreenshot(*bar(), QStringLiteral("timeline-dense-800"));

    // Scrolling the tracks moves the ruler by the same offset.
    const double start = bar()->trackFollower().origin().x();
    bar()->horizontalScrollBar()->setValue(int(start) + 300);
    // The tolerance covers the fraction dropped by int(): a start of 3500.6 scrolls to 3800, not
    // 3800.6.
    EXPECT_NEAR(bar()->stripFollower().origin().x(), start + 300, 1);
    // The ruler has to follow at once, whereas the offset in the editor state may catch up later
    // and is waited for.
    ASSERT_TRUE(test::waitFor([&] {
        return std::abs(editor().state().timelineViewport.timelineHorizontalScrollOffset - start -
                        300) < 1;
    }));
}

} // namespace
} // namespace frambolt
