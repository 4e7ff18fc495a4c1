// The timeline's tools driven by mouse events sent to the real track canvas of a timeline bar:
// edge trims, start-time drags and layer reorders, on a project made from generated media,
// with the project saved into a temporary home.

#include "editor/model/timeline/editor_timeline.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/captions/caption_generation_controller.h"
#include "editor/model/timeline/timeline_gestures.h"
#include "editor/ui/timeline/timeline_bar.h"
#include "editor/ui/timeline/timeline_scrub_strip.h"
#include "editor/ui/timeline/timeline_track_canvas.h"
#include "editor/ui/timeline/tools/timeline_tools.h"
#include "editor/support/canvas_mouse_events.h"
#include "editor/support/editor_test_support.h"
#include "media/audio_reader.h"
#include "project/timeline_queries.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "support/window_manager.h"
#include "editor/support/timeline_editing_test_support.h"
#include "editor/preview/preview_controller.h"
#include "editor/timeline/timeline_controller.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::sendMouse;

// A press at `from`, moves by each of `moves` (points from the press) and a release after the
// last one.
void drag(QWidget* widget, QPointF from, std::initializer_list<double> moves)
{
    sendMouse(widget, QEvent::MouseButtonPress, from);
    double last = 0;
    for (double dx : moves) {
        sendMouse(widget, QEvent::MouseMove, from + QPointF(dx, 0));
        last = dx;
    }
    sendMouse(widget, QEvent::MouseButtonRelease, from + QPointF(last, 0));
}

class TimelineCanvasGesturesTest : public test::TempHomeTest {
protected:
    static void SetUpTestSuite()
    {
        s_media = new QTemporaryDir;
        s_tone = s_media->filePath(QStringLiteral("Music.m4a"));
        s_camera = s_media->filePath(QStringLiteral("Camera.mp4"));
        test::GeneratedVideo camera;
        camera.seconds = 4;
        if (!test::generateTone(s_tone, 4) || !test::generateVideo(s_camera, camera))
            s_tone.clear();
    }
    static void TearDownTestSuite()
    {
        delete s_media;
        s_media = nullptr;
    }

    void SetUp() override
    {
        ASSERT_FALSE(s_tone.isEmpty());
        // Three layers A 0 … 4, B 4 … 7 and C 7 … 10, a camera clip at 1 … 2 in A, the 4 s tone
        // at 1 s from 0.5 s into it for 1.5 s, and a text at 3 … 4 owned by A.
        EditorSession session;
        session.projectID = QUuid::createUuid();
        session.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/take.mov"));
        session.timelineDuration = 10;
        session.timeline = TimelineProject::empty(QStringLiteral("Take"));
        TimelineClip first = test::screenClip(0, 4);
        ZelEditorState look = test::minimalEditorState();
        m_text = test::textAnnotation(3, 1);
        look.annotations = serializeAnnotations({m_text});
        first.editorState = look;
        // B and C have looks of their own, so the text is A's alone; without them they draw
        // the working state's text too, once in each layer.
        TimelineClip second = test::screenClip(4, 3);
        TimelineClip third = test::screenClip(7, 3);
        if (layerLooks) {
            second.editorState = test::minimalEditorState();
            third.editorState = test::minimalEditorState();
        }
        session.timeline.tracks[0].clips = {first, second, third};
        for (const TimelineClip& layer : session.timeline.tracks[0].clips)
            m_layers.push_back(layer.id);
        TimelineClip camera = test::clipOf(QUrl::fromLocalFile(s_camera), 1, 1);
        m_cameraID = camera.id;
        session.timeline.tracks[1].clips = {camera};
        TimelineClip audio = test::clipOf(QUrl::fromLocalFile(s_tone), 1, 1.5);
        audio.sourceStartOffset = 0.5;
        m_audioID = audio.id;
        session.timeline.tracks[2].clips = {audio};

        FramboltEditorView::Options options;
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        editor = std::make_unique<FramboltEditorView>(session, settings, options);
        editor->controllers().timeline().waveforms().setTimelineWaveformCache(&cache);
        if (!waveforms)
            editor->settings().preview().setEditorPreviewTimelineWaveformsEnabled(false);
        editor->startEditorOnAppear({});
        editor->openProjectFileOnAppear();
        editor->document().setPersistHandler([this](const ZelProjectFile&) { ++saves; });
        bar = std::make_unique<TimelineBar>(
            *editor, editor->controllers().timeline(), editor->controllers().workspace(),
            editor->controllers().preview(), editor->controllers().recording(),
            editor->controllers().undoRedo());
        bar->resize(1160, 260);
        bar->show();
        ASSERT_TRUE(test::waitFor([&] { return canvas()->width() > 500; }));
        bar->refresh();
    }

    TimelineTrackCanvas* canvas() const { return bar->trackCanvas(); }
    TimelineTools& tools() const { return bar->tools(); }
    double pointsPerSecond() const { return bar->frame().trackWidth / bar->frame().duration; }
    QString itemID(const EditorTimelineSelectionTarget& target) const
    {
        for (const EditorTimelineTrackRow& row : bar->frame().rows)
            for (const EditorTimelineClipItem& item : row.clips)
                if (item.selectionTarget == target)
                    return item.id;
        return {};
    }
    QRectF rectOf(const EditorTimelineSelectionTarget& target) const
    {
        const auto rect = canvas()->itemRect(itemID(target));
        EXPECT_TRUE(rect);
        return rect.value_or(QRectF());
    }
    // The end trim handle's hit region the canvas shows for an item (the region its press
    // takes as a trim), in canvas coordinates; empty when it shows none.
    QRectF endHandleRegion(const EditorTimelineSelectionTarget& target) const
    {
        // Hit regions are in track coordinates: the first layer's region against its drawn
        // rectangle gives the shift to the widget's.
        const QString layer = itemID(selection::Screen{m_layers[0]});
        const QString item = itemID(target);
        std::optional<QPointF> layerTopLeft;
        QRectF handle;
        for (const TimelineHitRegion& region : canvas()->hitRegions()) {
            if (region.kind == TimelineHitKind::screenLayer && region.itemID == layer)
                layerTopLeft = region.rect.topLeft();
            if (region.kind == TimelineHitKind::trimHandle && region.itemID == item &&
                region.trimHandle == TrimHandle::end)
                handle = region.rect;
        }
        const auto layerRect = canvas()->itemRect(layer);
        if (!layerTopLeft || !layerRect || handle.isEmpty())
            return {};
        return handle.translated(layerRect->topLeft() - *layerTopLeft);
    }
    // The centre of the end trim handle the item shows, in canvas coordinates.
    QPointF endHandle(const EditorTimelineSelectionTarget& target) const
    {
        const QRectF region = endHandleRegion(target);
        EXPECT_FALSE(region.isEmpty());
        return region.center();
    }
    bool hasTrimHandle(const QString& item) const
    {
        for (const TimelineHitRegion& region : canvas()->hitRegions())
            if (region.kind == TimelineHitKind::trimHandle && region.itemID == item)
                return true;
        return false;
    }
    TimelineClip audioClip() const
    {
        const auto clips = standaloneEditorAudioClips(editor->state().editorTimeline);
        return clips.empty() ? TimelineClip{} : clips.front();
    }
    TimelineClip cameraClip() const
    {
        const auto clips = editorCameraClips(editor->state().editorTimeline);
        return clips.empty() ? TimelineClip{} : clips.front();
    }
    const EditorAnnotation* liveText() const
    {
        for (const EditorAnnotation& annotation : editor->state().annotations)
            if (annotation.id == m_text.id)
                return &annotation;
        return nullptr;
    }
    int savesAfterWrites()
    {
        editor->waitForPendingWrites();
        QCoreApplication::processEvents();
        return saves;
    }

    std::vector<QUuid> layerOrder() const
    {
        std::vector<QUuid> ids;
        for (const TimelineClip* clip : currentScreenTrackClips(editor->state().editorTimeline))
            ids.push_back(clip->id);
        return ids;
    }
    // The middle of a screen layer, in canvas coordinates.
    QPointF layerCentre(int index) const
    {
        return rectOf(selection::Screen{m_layers[index]}).center();
    }

    static inline QTemporaryDir* s_media = nullptr;
    static inline QString s_tone;
    static inline QString s_camera;
    bool waveforms = true;
    bool layerLooks = true;
    QTemporaryDir cacheFolder;
    TimelineWaveformCacheService cache{cacheFolder.path(), waveformPcmSource()};
    std::vector<QUuid> m_layers;
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    std::unique_ptr<FramboltEditorView> editor;
    std::unique_ptr<TimelineBar> bar;
    EditorAnnotation m_text;
    QUuid m_cameraID;
    QUuid m_audioID;
    int saves = 0;
};

TEST_F(TimelineCanvasGesturesTest, AnAudioEndTrimStopsAtTheSourceEndAsOneUndoStepAndOneSave)
{
    const selection::Audio audio{m_audioID};
    // The handle shows on a selected (or hovered) item only.
    EXPECT_FALSE(hasTrimHandle(itemID(audio)));
    editor->selectTimelineClip(audio, false);
    ASSERT_TRUE(hasTrimHandle(itemID(audio)));
    const TimelineProject before = editor->state().editorTimeline;
    const std::size_t undoSteps = editor->undoHistory().undoEntries().size();
    const int savesBefore = savesAfterWrites();

    // Jitter inside one point, then far right: start + source − offset = 1 + 4 − 0.5.
    drag(canvas(), endHandle(audio), {40, 40.3, 39.8, 5000});
    EXPECT_NEAR(audioClip().startTime, 1, 1e-6);
    EXPECT_NEAR(audioClip().startTime + audioClip().duration, 4.5, 0.01);
    EXPECT_NEAR(audioClip().sourceStartOffset, 0.5, 1e-6);
    EXPECT_FALSE(tools().edgeTrim().drag());
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), undoSteps + 1);
    EXPECT_EQ(savesAfterWrites(), savesBefore + 1);

    editor->undo();
    EXPECT_EQ(editor->state().editorTimeline.tracks[2], before.tracks[2]);

    // Far left leaves 0.05 s, and an item that narrow shows no handle.
    drag(canvas(), endHandle(audio), {-5000});
    EXPECT_NEAR(audioClip().duration, 0.05, 1e-6);
    EXPECT_FALSE(hasTrimHandle(itemID(audio)));
}

TEST_F(TimelineCanvasGesturesTest, ACameraEndTrimStaysInsideItsLayer)
{
    const selection::Camera camera{m_cameraID};
    editor->selectTimelineClip(camera, false);
    // One second further: whole points of the track.
    drag(canvas(), endHandle(camera), {pointsPerSecond()});
    EXPECT_NEAR(cameraClip().startTime, 1, 1e-6);
    EXPECT_NEAR(cameraClip().duration, 2, 1 / pointsPerSecond());
    drag(canvas(), endHandle(camera), {5000});
    // Longer than its layer can hold: the whole 0 … 4 layer.
    EXPECT_NEAR(cameraClip().startTime, 0, 1e-6);
    EXPECT_NEAR(cameraClip().duration, 4, 1e-6);
    EXPECT_EQ(editor->state().selection.selectedCameraClipID, m_cameraID);
}

TEST_F(TimelineCanvasGesturesTest, StartDragsMoveFromThreePointsInWholePoints)
{
    const selection::Camera camera{m_cameraID};
    const QPointF centre = rectOf(camera).center();
    const std::size_t undoSteps = editor->undoHistory().undoEntries().size();
    const double secondsPerPoint = 1 / pointsPerSecond();

    // 2.9 pt is a click: selected, not moved, no undo step.
    drag(canvas(), centre, {2.9});
    EXPECT_EQ(editor->state().selection.selectedCameraClipID, m_cameraID);
    EXPECT_NEAR(cameraClip().startTime, 1, 1e-9);
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), undoSteps);
    const int savesBefore = savesAfterWrites();

    const struct {
        double move;
        double points;
    } steps[] = {{3, 3}, {10.4, 10}, {10.6, 11}, {-10.5, -11}};
    sendMouse(canvas(), QEvent::MouseButtonPress, centre);
    for (const auto& step : steps) {
        sendMouse(canvas(), QEvent::MouseMove, centre + QPointF(step.move, 0));
        EXPECT_NEAR(cameraClip().startTime, 1 + step.points * secondsPerPoint, 1e-6) << step.move;
    }
    // Far right: the clip stays in its layer, 0 … 4.
    sendMouse(canvas(), QEvent::MouseMove, centre + QPointF(5000, 0));
    EXPECT_NEAR(cameraClip().startTime, 3, 1e-6);
    sendMouse(canvas(), QEvent::MouseButtonRelease, centre + QPointF(5000, 0));
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), undoSteps + 1);
    EXPECT_EQ(savesAfterWrites(), savesBefore + 1);

    editor->undo();
    EXPECT_NEAR(cameraClip().startTime, 1, 1e-9);
}

TEST_F(TimelineCanvasGesturesTest, AStartDragKeepsItsItemOnceItLeavesThePressPoint)
{
    // A smooth drag with the canvas painted between moves: the camera clip (about 100 pt wide)
    // is carried 1.5 s, far past the point it was pressed at, as one undo step and one save.
    const selection::Camera camera{m_cameraID};
    const QPointF centre = rectOf(camera).center();
    const double distance = 1.5 * pointsPerSecond();
    const std::size_t undoSteps = editor->undoHistory().undoEntries().size();
    const int savesBefore = savesAfterWrites();
    sendMouse(canvas(), QEvent::MouseButtonPress, centre);
    ASSERT_NE(dynamic_cast<CameraStartDragTool*>(tools().activeTool()), nullptr);
    for (double dx = 4; dx < distance; dx += 4) {
        sendMouse(canvas(), QEvent::MouseMove, centre + QPointF(dx, 0));
        canvas()->repaint();
    }
    sendMouse(canvas(), QEvent::MouseMove, centre + QPointF(distance, 0));
    ASSERT_TRUE(tools().cameraStartDrag().drag());
    EXPECT_EQ(bar->frame().interaction.draggedCameraClipID, m_cameraID);
    sendMouse(canvas(), QEvent::MouseButtonRelease, centre + QPointF(distance, 0));
    EXPECT_NEAR(cameraClip().startTime, 2.5, 1 / pointsPerSecond());
    EXPECT_FALSE(tools().cameraStartDrag().drag());
    EXPECT_FALSE(bar->frame().interaction.draggedCameraClipID);
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), undoSteps + 1);
    EXPECT_EQ(savesAfterWrites(), savesBefore + 1);
}

TEST_F(TimelineCanvasGesturesTest, TheHoverIsTheBarsAndEndsWhenThePointerLeaves)
{
    const QString camera = itemID(selection::Camera{m_cameraID});
    sendMouse(canvas(), QEvent::MouseMove, rectOf(selection::Camera{m_cameraID}).center());
    EXPECT_EQ(tools().hover().hoveredClipID(), camera);
    EXPECT_EQ(bar->frame().interaction.hoveredClipID, camera);
    EXPECT_EQ(editor->controllers().timeline().view().timelineItemInteraction().hoveredClipID,
              std::nullopt);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas(), &leave);
    EXPECT_FALSE(tools().hover().hoveredClipID());
    EXPECT_FALSE(bar->frame().interaction.hoveredClipID);
}

TEST_F(TimelineCanvasGesturesTest, TheRulerScrubMovesThePlayheadWhileItsPressLasts)
{
    QWidget* strip = bar->scrubStrip();
    const double width = strip->width(); // 100 %: the whole 10 s track is visible
    sendMouse(strip, QEvent::MouseButtonPress, QPointF(width * 0.25, 12));
    EXPECT_TRUE(tools().rulerScrub().isScrubbing());
    EXPECT_TRUE(editor->state().playback.isScrubbingTimeline);
    EXPECT_NEAR(editor->state().playbackTime, 2.5, 0.05);
    sendMouse(strip, QEvent::MouseMove, QPointF(-200, 12)); // left of the strip: time 0
    EXPECT_NEAR(editor->state().playbackTime, 0, 0.01);
    sendMouse(strip, QEvent::MouseMove, QPointF(width * 0.6, 12));
    sendMouse(strip, QEvent::MouseButtonRelease, QPointF(width * 0.6, 12));
    EXPECT_FALSE(tools().rulerScrub().isScrubbing());
    EXPECT_FALSE(editor->state().playback.isScrubbingTimeline);
    EXPECT_NEAR(editor->state().playbackTime, 6, 0.05);
    // A move with no press moves nothing.
    sendMouse(strip, QEvent::MouseMove, QPointF(width * 0.1, 12));
    EXPECT_NEAR(editor->state().playbackTime, 6, 0.05);
}

TEST_F(TimelineCanvasGesturesTest, AnnotationDragsStopAtZeroAndAtTheTimelineEnd)
{
    ASSERT_TRUE(liveText());
    const selection::Annotation text{editor->state().editorTimeline.tracks[0].clips[0].id,
                                     m_text.id};
    drag(canvas(), rectOf(text).center(), {-5000});
    ASSERT_TRUE(liveText());
    EXPECT_NEAR(liveText()->startTime.value_or(-1), 0, 1e-6);
    EXPECT_EQ(editor->state().selection.selectedAnnotationID, m_text.id);

    editor->undo();
    ASSERT_TRUE(liveText());
    EXPECT_NEAR(liveText()->startTime.value_or(-1), 3, 1e-6);

    drag(canvas(), rectOf(text).center(), {5000});
    ASSERT_TRUE(liveText());
    EXPECT_NEAR(liveText()->startTime.value_or(-1), 10 - 1, 1e-6);
}

TEST_F(TimelineCanvasGesturesTest, ACaptionDraggedPastItsWordsStaysWhereItLastKeptOne)
{
    // A caption of A at 1 … 2 s whose two words sit at 1.0 … 1.4 s and 1.5 … 1.9 s of the
    // timeline; words keep their timeline time when the caption moves.
    const EditorAnnotation spoken =
        test::captionAnnotation(1, 1, QStringLiteral("one two"),
                                {CaptionWordTiming{QStringLiteral("one"), 0, 0.4},
                                 CaptionWordTiming{QStringLiteral("two"), 0.5, 0.9}},
                                m_layers[0]);
    editor->controllers().captionGeneration().replaceCaptionAnnotations({spoken}, m_layers[0],
                                                                        m_layers[0]);
    bar->refresh();
    const auto live = [&]() -> const EditorAnnotation* {
        for (const EditorAnnotation& annotation : editor->state().annotations)
            if (annotation.id == spoken.id)
                return &annotation;
        return nullptr;
    };
    ASSERT_TRUE(live());
    const selection::Annotation caption{m_layers[0], spoken.id};
    const std::size_t steps = editor->undoHistory().undoEntries().size();
    // 0.7 s to the right keeps "two"; 3 s more would keep none, and the drag stops short.
    drag(canvas(), rectOf(caption).center(), {0.7 * pointsPerSecond(), 3.7 * pointsPerSecond()});
    ASSERT_TRUE(live()) << "a drag deleted the caption";
    EXPECT_NEAR(live()->startTime.value_or(-1), 1.7, 0.05);
    ASSERT_TRUE(live()->wordAnimationTimings);
    EXPECT_EQ(live()->geometry.asText()->value, QStringLiteral("two"));
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), steps + 1);
    editor->undo();
    ASSERT_TRUE(live());
    EXPECT_NEAR(live()->startTime.value_or(-1), 1, 1e-6);
}

// The bar as a window of its own under openbox, driven by the X server's pointer.
class TimelineCanvasUnderWindowManagerTest : public TimelineCanvasGesturesTest {
protected:
    TimelineCanvasUnderWindowManagerTest() { layerLooks = false; }
    void SetUp() override
    {
        ASSERT_TRUE(manager.manages()) << "openbox could not be started";
        TimelineCanvasGesturesTest::SetUp();
        bar->raise();
        bar->activateWindow();
    }
    // xdotool with these arguments, at canvas point `at` where a position is given.
    static bool pointer(QWidget* canvas, std::optional<QPointF> at, QStringList arguments)
    {
        if (at) {
            const QPoint global = canvas->mapToGlobal(at->toPoint());
            arguments = QStringList{QStringLiteral("mousemove"), QString::number(global.x()),
                                    QString::number(global.y())} +
                        arguments;
        }
        return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
    }
    test::WindowManager manager;
};

// A text's end dragged with the real pointer, slowly and quickly, pressed on its knob or
// beside it inside the knob's hit region: while the button is down the drawn end follows the
// pointer up to the end of the text's layer, and after the release what is stored is what the
// row draws, inside the layer.
TEST_F(TimelineCanvasUnderWindowManagerTest, ATextsEndFollowsThePointerAndStaysInsideItsLayer)
{
    const selection::Annotation text{m_layers[0], m_text.id};
    editor->selectTimelineClip(text, false);
    ASSERT_TRUE(test::waitFor([&] { return hasTrimHandle(itemID(text)); }));
    const double pps = pointsPerSecond();
    // The text runs from 3 s to the end of its layer at 4 s.
    const double textStart = rectOf(text).left();
    const double layerEnd = textStart + pps;
    const auto storedEnd = [&] {
        return liveText()->startTime.value_or(-1) + liveText()->duration.value_or(-1);
    };
    // The stored end, in canvas points, against the drawn one: within a point.
    const auto drawnIsStored = [&] {
        return std::abs(textStart + (storedEnd() - 3) * pps - rectOf(text).right()) <= 1.01;
    };
    const auto moveTo = [&](QPointF at) { return pointer(canvas(), at, {}); };
    const auto button = [&](const char* action) {
        return pointer(canvas(), std::nullopt, {QString::fromLatin1(action), QStringLiteral("1")});
    };

    struct Drag {
        const char* name;
        QPointF beside; // from the knob's centre, inside its hit region
        bool quick;     // every move sent at once, without waiting for the canvas between
        std::vector<double> moves; // points from the press
    };
    const double reach = timeline_gesture::kTrimHandleHitSize / 2 - 3;
    const std::vector<Drag> drags{
        {"slow on the knob", {}, false, {-10, -25, -55, -30, 0, 40, 110, 200}},
        {"slow beside the knob", {-reach, 0}, false, {-3, -20, -60, 15, 300}},
        {"quick on the knob", {}, true, {400, -160, -40}},
        {"quick beside the knob", {reach, 0}, true, {-15, 250, 30}},
        {"quick below the knob", {0, reach}, true, {-70, -30}},
    };
    for (const Drag& drag : drags) {
        SCOPED_TRACE(drag.name);
        const QRectF region = endHandleRegion(text);
        ASSERT_FALSE(region.isEmpty());
        const QPointF press = region.center() + drag.beside;
        const double endAtPress = rectOf(text).right();
        // The pointer rests where the canvas shows the handle as hovered before the press;
        // it goes there again while openbox may still be placing the window.
        ASSERT_TRUE(test::waitFor([&] {
            return moveTo(press) && tools().hover().hoveredTrimHandle() ==
                                        TimelineTrimHandleID{itemID(text), TrimHandle::end};
        })) << "the pointer at "
            << press.x() << ", " << press.y() << " is not on the knob";
        if (drag.quick) {
            // The press and every move in one run of xdotool.
            QStringList run{QStringLiteral("mousedown"), QStringLiteral("1")};
            for (const double dx : drag.moves) {
                const QPoint at = canvas()->mapToGlobal((press + QPointF(dx, 0)).toPoint());
                run << QStringLiteral("mousemove") << QString::number(at.x())
                    << QString::number(at.y());
            }
            ASSERT_TRUE(pointer(canvas(), std::nullopt, run));
        } else {
            ASSERT_TRUE(button("mousedown"));
        }
        ASSERT_TRUE(test::waitFor([&] { return tools().isPressed(); }));
        for (const double dx : drag.moves) {
            if (drag.quick)
                break;
            ASSERT_TRUE(moveTo(press + QPointF(dx, 0)));
            const double wanted = std::clamp(endAtPress + dx, textStart + 0.05 * pps, layerEnd);
            EXPECT_TRUE(test::waitFor([&] {
                return std::abs(rectOf(text).right() - wanted) <= 1.01;
            })) << dx
                << ": drawn end " << rectOf(text).right() << ", pointer's " << wanted;
        }
        // The last place the pointer went to, while the button is still down.
        const double wanted =
            std::clamp(endAtPress + drag.moves.back(), textStart + 0.05 * pps, layerEnd);
        EXPECT_TRUE(test::waitFor([&] { return std::abs(rectOf(text).right() - wanted) <= 1.01; }))
            << "drawn end " << rectOf(text).right() << ", pointer's " << wanted;
        EXPECT_TRUE(tools().edgeTrim().drag()) << "the press did not start a trim";
        ASSERT_TRUE(button("mouseup"));
        ASSERT_TRUE(test::waitFor([&] { return !tools().isPressed(); }));
        ASSERT_TRUE(liveText());
        EXPECT_TRUE(drawnIsStored())
            << "stored end " << storedEnd() << ", drawn " << rectOf(text).right();
        EXPECT_NEAR(liveText()->startTime.value_or(-1), 3, 1e-6);
        EXPECT_LE(storedEnd(), 4 + 1e-6);
        EXPECT_NEAR(rectOf(text).left(), textStart, 0.01);
    }
}

class TimelineCanvasLooklessLayersTest : public TimelineCanvasGesturesTest {
protected:
    TimelineCanvasLooklessLayersTest() { layerLooks = false; }
};

// The text drawn in A, B and C is three items, each with its own handle: a trim of A's copy
// keeps A as its owner, so what is stored stays inside A and is what A's copy draws.
TEST_F(TimelineCanvasLooklessLayersTest, ATrimOfATextDrawnInEveryLayerStaysInTheLayerPressed)
{
    QSet<QString> ids;
    for (const QUuid& layer : m_layers)
        ids.insert(itemID(selection::Annotation{layer, m_text.id}));
    ids.remove(QString());
    EXPECT_EQ(ids.size(), 3);

    const selection::Annotation text{m_layers[0], m_text.id};
    editor->selectTimelineClip(text, false);
    ASSERT_TRUE(hasTrimHandle(itemID(text)));
    // Every copy of the selected text shows its own knob, each in its own place.
    const QRectF knob = endHandleRegion(text);
    EXPECT_FALSE(knob.isEmpty());
    for (const QUuid& layer : {m_layers[1], m_layers[2]})
        EXPECT_FALSE(endHandleRegion(selection::Annotation{layer, m_text.id}).intersects(knob));
    const double pps = pointsPerSecond();
    const double textStart = rectOf(text).left();
    const auto storedEnd = [&] {
        return liveText()->startTime.value_or(-1) + liveText()->duration.value_or(-1);
    };

    drag(canvas(), endHandle(text), {-10, -0.3 * pps});
    ASSERT_TRUE(liveText());
    EXPECT_NEAR(liveText()->startTime.value_or(-1), 3, 1e-6);
    EXPECT_NEAR(storedEnd(), 3.7, 1.01 / pps);
    EXPECT_NEAR(rectOf(text).right(), textStart + (storedEnd() - 3) * pps, 1.01);

    drag(canvas(), endHandle(text), {5000});
    ASSERT_TRUE(liveText());
    EXPECT_NEAR(liveText()->startTime.value_or(-1), 3, 1e-6);
    EXPECT_NEAR(storedEnd(), 4, 1e-6);
    EXPECT_NEAR(rectOf(text).right(), textStart + pps, 1.01);
    EXPECT_LE(rectOf(text).right(), rectOf(selection::Screen{m_layers[0]}).right() + 0.01);
}

TEST_F(TimelineCanvasGesturesTest, ASecondBeginWhileATrimRunsIsIgnored)
{
    const selection::Audio audio{m_audioID};
    editor->selectTimelineClip(audio, false);
    sendMouse(canvas(), QEvent::MouseButtonPress, endHandle(audio));
    ASSERT_TRUE(tools().edgeTrim().drag());
    const std::size_t undoSteps = editor->undoHistory().undoEntries().size();
    EditorTimelineClipItem camera;
    camera.selectionTarget = selection::Camera{m_cameraID};
    tools().edgeTrim().begin(camera, TrimHandle::start);
    EXPECT_EQ(tools().edgeTrim().drag()->handle, TrimHandle::end);
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), undoSteps);
    sendMouse(canvas(), QEvent::MouseButtonRelease, endHandle(audio));
    EXPECT_FALSE(tools().edgeTrim().drag());
}

TEST_F(TimelineCanvasGesturesTest, DraggingScreenLayersReordersThemWithAPreview)
{
    const QUuid a = m_layers[0], b = m_layers[1], c = m_layers[2];
    const double width = bar->frame().trackWidth;
    const std::size_t undoSteps = editor->undoHistory().undoEntries().size();

    // A mostly vertical move never reorders; a click selects the layer.
    QPointF from = layerCentre(1);
    sendMouse(canvas(), QEvent::MouseButtonPress, from);
    sendMouse(canvas(), QEvent::MouseMove, from + QPointF(5, 10));
    EXPECT_FALSE(tools().layerReorder().preview());
    sendMouse(canvas(), QEvent::MouseButtonRelease, from + QPointF(2, 2));
    EXPECT_EQ(layerOrder(), (std::vector<QUuid>{a, b, c}));
    EXPECT_EQ(editor->state().selection.selectedScreenClipID, b);
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), undoSteps);

    // A far right: after C, with the preview shown meanwhile.
    from = layerCentre(0);
    sendMouse(canvas(), QEvent::MouseButtonPress, from);
    sendMouse(canvas(), QEvent::MouseMove, from + QPointF(width, 0));
    ASSERT_TRUE(tools().layerReorder().preview());
    EXPECT_EQ(tools().layerReorder().preview()->insertionIndex, 3);
    EXPECT_EQ(tools().layerReorder().preview()->currentX, width); // clamped to the track
    sendMouse(canvas(), QEvent::MouseButtonRelease, from + QPointF(width, 0));
    EXPECT_FALSE(tools().layerReorder().preview());
    EXPECT_EQ(layerOrder(), (std::vector<QUuid>{b, c, a}));
    EXPECT_EQ(editor->state().selection.selectedScreenClipID, a);
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), undoSteps + 1);
    editor->undo();
    EXPECT_EQ(layerOrder(), (std::vector<QUuid>{a, b, c}));

    // C left of A's centre: first.
    drag(canvas(), layerCentre(2), {-(layerCentre(2).x() - layerCentre(0).x()) - 10});
    EXPECT_EQ(layerOrder(), (std::vector<QUuid>{c, a, b}));
    editor->undo();

    // B pushed over its own slot: +7 one step right, +5 nothing, −7 one step left.
    drag(canvas(), layerCentre(1), {5});
    EXPECT_EQ(layerOrder(), (std::vector<QUuid>{a, b, c}));
    drag(canvas(), layerCentre(1), {7});
    EXPECT_EQ(layerOrder(), (std::vector<QUuid>{a, c, b}));
    editor->undo();
    drag(canvas(), layerCentre(1), {-7});
    EXPECT_EQ(layerOrder(), (std::vector<QUuid>{b, a, c}));
}

TEST_F(TimelineCanvasGesturesTest, ClipsDrawTheWaveformOfTheirSoundFromTheCache)
{
    const QString audio = itemID(selection::Audio{m_audioID});
    const QString identity = TimelineWaveformCacheService::cacheIdentity(s_tone);
    ASSERT_TRUE(test::waitFor([&] {
        const auto state =
            editor->controllers().timeline().waveforms().timelineWaveformStates().find(identity);
        return state !=
                   editor->controllers().timeline().waveforms().timelineWaveformStates().end() &&
               state->second.phase == TimelineWaveformState::Phase::ready;
    }));
    const double width = rectOf(selection::Audio{m_audioID}).width();
    EXPECT_EQ(canvas()->waveformBarCount(audio), timelineWaveformBarCount(width));
    EXPECT_GT(canvas()->waveformBarCount(audio), 0);
    // Annotations never draw one.
    EXPECT_EQ(canvas()->waveformBarCount(itemID(selection::Annotation{m_layers[0], m_text.id})), 0);
    const QImage drawn = canvas()->grab().toImage();
    EXPECT_FALSE(drawn.isNull());
}

class TimelineCanvasWithoutWaveformsTest : public TimelineCanvasGesturesTest {
protected:
    TimelineCanvasWithoutWaveformsTest() { waveforms = false; }
};

TEST_F(TimelineCanvasWithoutWaveformsTest, ThePreferenceOffLoadsNoWaveform)
{
    canvas()->grab();
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->controllers().timeline().waveforms().timelineWaveformStates().empty());
    EXPECT_EQ(canvas()->waveformBarCount(itemID(selection::Audio{m_audioID})), 0);
}

} // namespace
} // namespace frambolt
