/*
 * Runs layer copies, cuts, pastes and duplicates through an open editor view, then compares the
 * live state, the saved project, the undo history and the toasts; one time calculation is checked
 * by itself. A test fills session with clips and looks before open(), acts through the view's
 * controllers, and reads results back with savedTrack and clipboardPayload. Some pastes go through
 * the clipboard, others take a payload built by hand so that its times and IDs are known. Track 0
 * holds screen clips, track 1 camera clips and track 2 audio clips.
 */
#include "editor/shell/frambolt_editor_view.h"

#include "core/atomic_file.h"
#include "editor/clipboard/editor_layer_clipboard.h"
#include "editor/clips/layer_duplication.h"
#include "editor/support/editor_view_test_support.h"
#include "support/fixtures.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "editor/clipboard/clipboard_controller.h"
#include "editor/keyboard/keyboard_controller.h"
#include "editor/timeline/timeline_controller.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

// Copy, cut and paste of layers through the X11 clipboard of the test's own Xvfb display, on
// an editor that saves into a temporary home.

namespace frambolt {
namespace {

constexpr double kClipboardEps = 1e-6;

using PasteKind = EditorLayerPasteboardKind;

// layer() hands out the clips of session, the test's own record, while view->state() and
// savedTrack show what the editor made of them. Tests rely on the two staying apart: after a
// paste, layer(1) still names the clip that was copied.
class LayerClipboardViewTest : public test::EditorViewTest {
protected:
    // Screen clips spanning the given times, end to end.
    void layers(std::initializer_list<std::pair<double, double>> spans)
    {
        auto& clips = session.timeline.tracks[0].clips;
        clips.clear();
        int n = 0;
        for (const auto& [start, end] : spans)
            clips.push_back(test::clipOf(media.file(QStringLiteral("layer%1.mov").arg(n++)), start,
                                         end - start));
    }
    TimelineClip& layer(std::size_t index) { return session.timeline.tracks[0].clips[index]; }

    // The editor with its toasts recorded.
    std::unique_ptr<FramboltEditorView> open()
    {
        // The base method is named in full because this one hides it; a bare open() would call
        // itself without end.
        auto view = EditorViewTest::open();
        // Both hooks capture the fixture through this, which works because the views are locals of
        // the test bodies and are destroyed before the fixture.
        view->controllers().clipboard().setLayerClipboardToast(
            [this](const QString& message, double) { toasts << message; });
        LayerDeletionHooks hooks;
        hooks.showToast = [this](const QString& message, double) { toasts << message; };
        view->controllers().timeline().deletion().setLayerDeletionHooks(hooks);
        return view;
    }

    std::vector<TimelineClip> savedTrack(FramboltEditorView& view, std::size_t track)
    {
        // A project without a timeline gives the same empty list as an empty track, so callers
        // that index the result depend on the clip being there. The clips are returned by value,
        // since project ends with this call.
        const ZelProjectFile project = saved(view);
        return project.timeline ? project.timeline->tracks[track].clips
                                : std::vector<TimelineClip>{};
    }

    // The document the clipboard holds under our type.
    EditorLayerPasteboardPayload clipboardPayload()
    {
        const LayerClipboardContent content = SystemLayerClipboard().read();
        // EXPECT is used because the fatal ASSERT macros need a function returning void. When the
        // data is absent or will not decode, the failure is recorded and a default payload goes
        // back to the caller.
        EXPECT_TRUE(content.layerData);
        EXPECT_EQ(content.text.value_or(QString()).toUtf8(), content.layerData.value_or(""));
        const auto payload = decodeEditorLayerPayload(content.layerData.value_or(""));
        EXPECT_TRUE(payload);
        return payload.value_or(EditorLayerPasteboardPayload{});
    }

    static std::vector<std::pair<double, double>> spans(const std::vector<TimelineClip>& clips)
    {
        std::vector<std::pair<double, double>> result;
        for (const TimelineClip& clip : clips)
            result.emplace_back(clip.startTime, clip.startTime + clip.duration);
        return result;
    }

    static std::vector<QUuid> ids(const std::vector<TimelineClip>& clips)
    {
        std::vector<QUuid> result;
        for (const TimelineClip& clip : clips)
            result.push_back(clip.id);
        return result;
    }

    QStringList toasts;
};

TEST_F(LayerClipboardViewTest, CopiesRecordWhereTheLayerSatAndLeaveTheProjectAlone)
{
    // The last clip lasts 0.04 s, less than the 0.1 s expected from its copy below: the recorded
    // duration has a floor.
    layers({{0, 10}, {10, 20}, {20, 20.04}});
    layer(0).zoomPlaybackRate = 2;
    layer(0).zoomReferenceStartOffset = 2;
    // The camera clip starts at 11.5, inside the second layer (10 to 20), so that layer is
    // recorded as its owner and the local start is 11.5 - 10 = 1.5.
    TimelineClip camera = test::clipOf(media.file(QStringLiteral("cam.mov")), 11.5, 3);
    session.timeline.tracks[1].clips = {camera};
    auto view = open();

    ASSERT_TRUE(view->controllers().clipboard().copyScreenClipToPasteboard(layer(2).id, false));
    EXPECT_NEAR(clipboardPayload().sourceDuration, 0.1, kClipboardEps);

    ASSERT_TRUE(view->controllers().clipboard().copyCameraClipToPasteboard(camera, false));
    EditorLayerPasteboardPayload payload = clipboardPayload();
    EXPECT_EQ(payload.kind, PasteKind::camera);
    EXPECT_EQ(payload.sourceOwnerScreenClipID, layer(1).id);
    EXPECT_NEAR(payload.sourceLocalStart.value_or(-1), 1.5, kClipboardEps);

    // A keyframe at zoom time 6 of a rate-2 clip whose zoom starts 2 s in.
    view->selectTimelineClip(selection::Screen{layer(0).id}, false);
    ZelZoomKeyframe keyframe;
    keyframe.time = 6;
    keyframe.animationDuration = 0.8;
    now += 1;
    view->commitLook([&](EditorLookEdit& edit) {
        edit.zoom().replaceMediaZoomKeyframes({keyframe}, keyframe.id, false);
    });
    const std::size_t undoSteps = view->undoHistory().undoEntries().size();
    ASSERT_TRUE(view->controllers().clipboard().copyFocusedLayerToPasteboard(false));
    payload = clipboardPayload();
    EXPECT_EQ(payload.kind, PasteKind::zoomKeyframe);
    EXPECT_EQ(payload.zoomKeyframe->id, keyframe.id);
    // (6 - 2) / 2 = 2 s into the layer, and as the layer starts at 0 the timeline start is 2 as
    // well. The animation runs in zoom time too, so 0.8 at rate 2 lasts 0.4 s.
    EXPECT_NEAR(payload.sourceLocalStart.value_or(-1), 2, kClipboardEps);
    EXPECT_NEAR(payload.sourceTimelineStart, 2, kClipboardEps);
    EXPECT_NEAR(payload.sourceZoomLocalAnimationDuration.value_or(-1), 0.4, kClipboardEps);
    EXPECT_EQ(view->undoHistory().undoEntries().size(), undoSteps);
    EXPECT_EQ(view->state().selection.selectedScreenClipID, layer(0).id);
}

TEST_F(LayerClipboardViewTest, CuttingTheOnlyLayerKeepsItButStillCopiesIt)
{
    layers({{0, 10}});
    auto view = open();
    // The cut reports success because the copy held, although the removal was turned down. The
    // toast tells the user, and no undo step is left for a change that did not happen.
    EXPECT_TRUE(view->controllers().clipboard().copyScreenClipToPasteboard(layer(0).id, true));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("At least one layer is required")});
    EXPECT_EQ(view->state().editorTimeline.tracks[0].clips.size(), 1u);
    EXPECT_EQ(clipboardPayload().screenClip->id, layer(0).id);
    EXPECT_TRUE(view->undoHistory().undoEntries().empty());
}

TEST_F(LayerClipboardViewTest, CuttingAnAudioClipTakesExactlyItsCaptionsFromEverySegment)
{
    layers({{0, 10}, {10, 20}});
    // The voice runs from 5 to 15 and so crosses the border at 10, with one caption of its own on
    // each side. A cut that looked only at the selected layer would leave the second caption
    // behind.
    const TimelineClip voice = test::clipOf(media.file(QStringLiteral("voice.wav")), 5, 10);
    const TimelineClip other = test::clipOf(media.file(QStringLiteral("other.wav")), 0, 3);
    session.timeline.tracks[2].clips = {voice, other};
    const EditorAnnotation ours1 = test::captionAnnotation(6, 1, QStringLiteral("a"), {}, voice.id);
    const EditorAnnotation ours2 =
        test::captionAnnotation(12, 1, QStringLiteral("b"), {}, voice.id);
    const EditorAnnotation theirs =
        test::captionAnnotation(1, 1, QStringLiteral("c"), {}, other.id);
    const EditorAnnotation note = test::textAnnotation(7, 1);
    // This record claims to be a caption of the voice, but its tool is one the editor does not
    // know. It must come through the cut, so role and sourceClipID alone are not enough to remove
    // a record.
    ZelAnnotation unknownTool = serializeAnnotation(test::textAnnotation(8, 1));
    unknownTool.toolRawValue = QStringLiteral("laserPointer");
    unknownTool.roleRawValue = QStringLiteral("caption");
    unknownTool.sourceClipID = voice.id;
    ZelEditorState firstLook = test::minimalEditorState();
    firstLook.annotations = serializeAnnotations({theirs, ours1, note});
    firstLook.annotations.push_back(unknownTool);
    layer(0).editorState = firstLook;
    ZelEditorState secondLook = test::minimalEditorState();
    secondLook.annotations = serializeAnnotations({ours2});
    layer(1).editorState = secondLook;
    auto view = open();
    // Selecting the first layer puts its look into the live state, while the second layer's look
    // is held by its clip alone; captions have to go from both places.
    view->selectTimelineClip(selection::Screen{layer(0).id}, false);

    ASSERT_TRUE(view->controllers().clipboard().copyAudioClipToPasteboard(voice.id, true));
    const EditorLayerPasteboardPayload payload = clipboardPayload();
    ASSERT_EQ(payload.captionOwners->size(), 2u);
    EXPECT_EQ((*payload.captionOwners)[0].ownerScreenClipID, layer(0).id);
    EXPECT_EQ((*payload.captionOwners)[1].annotations[0].id, ours2.id);

    const auto clips = savedTrack(*view, 0);
    std::vector<QUuid> firstIDs, secondIDs;
    for (const ZelAnnotation& a : clips[0].editorState->annotations)
        firstIDs.push_back(a.id);
    for (const ZelAnnotation& a : clips[1].editorState->annotations)
        secondIDs.push_back(a.id);
    EXPECT_EQ(firstIDs, (std::vector<QUuid>{theirs.id, note.id, unknownTool.id}));
    EXPECT_TRUE(secondIDs.empty());
    ASSERT_EQ(savedTrack(*view, 2).size(), 1u);
    // Two here against three in the saved clip: the unknown record is carried through to the file
    // without appearing among the live annotations.
    EXPECT_EQ(view->state().annotations.size(), 2u);

    view->undo();
    EXPECT_EQ(view->state().editorTimeline.tracks[2].clips.size(), 2u);
}

// A clipboard that keeps nothing, as when another program takes the selection at once: no
// X server here can be made to refuse a write on cue.
class RefusingClipboard : public LayerClipboard {
public:
    // False is the signal under test: a cut has to look at it before it removes the clip it was
    // asked to copy.
    bool write(const QByteArray&) override { return false; }
    LayerClipboardContent read() const override { return {}; }
};

TEST_F(LayerClipboardViewTest, ACutWhoseCopyDidNotHoldRemovesNothing)
{
    // With two layers, the rule that one must remain cannot be what saves the clip, so the failed
    // write has to be the reason.
    layers({{0, 10}, {10, 20}});
    const TimelineClip voice = test::clipOf(media.file(QStringLiteral("voice.wav")), 5, 10);
    session.timeline.tracks[2].clips = {voice};
    auto view = open();
    view->controllers().clipboard().setLayerClipboard(std::make_shared<RefusingClipboard>());
    const TimelineProject before = view->state().editorTimeline;
    EXPECT_FALSE(view->controllers().clipboard().copyScreenClipToPasteboard(layer(1).id, true));
    EXPECT_FALSE(view->controllers().clipboard().copyAudioClipToPasteboard(voice.id, true));
    EXPECT_EQ(view->state().editorTimeline, before);
    EXPECT_TRUE(view->undoHistory().undoEntries().empty());
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(LayerClipboardViewTest, AScreenLayerIsInsertedAfterTheLayerUnderThePlayhead)
{
    // The copied clip is 5 to 8, so every layout gains 3 s. At 6 the playhead is inside it, and
    // the paste goes in at 8, moving 8-12 to 11-15. At 5 the border belongs to the clip that
    // begins there, which gives the same layout. At 12, the end of the timeline, the last clip
    // counts as the one under the playhead and the paste is appended.
    const struct {
        double playhead;
        std::vector<std::pair<double, double>> layout;
        std::size_t pastedIndex;
    } cases[] = {
        {6, {{0, 5}, {5, 8}, {8, 11}, {11, 15}}, 2},
        {5, {{0, 5}, {5, 8}, {8, 11}, {11, 15}}, 2},
        {12, {{0, 5}, {5, 8}, {8, 12}, {12, 15}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playhead);
        layers({{0, 5}, {5, 8}, {8, 12}});
        auto view = open();
        ASSERT_TRUE(view->controllers().clipboard().copyScreenClipToPasteboard(layer(1).id, false));
        view->setPlaybackTime(c.playhead, false);
        const TimelineProject before = view->state().editorTimeline;
        ASSERT_TRUE(view->controllers().clipboard().pasteFocusedLayerFromPasteboard());

        const auto clips = savedTrack(*view, 0);
        EXPECT_EQ(spans(clips), c.layout);
        const TimelineClip& pasted = clips[c.pastedIndex];
        EXPECT_NE(pasted.id, layer(1).id);
        EXPECT_EQ(pasted.sourceURL, layer(1).sourceURL);
        EXPECT_EQ(view->state().selection.selectedScreenClipID, pasted.id);
        // The playhead lands 1 ms past the start, which puts it within the pasted clip and not on
        // the border with the clip before.
        EXPECT_NEAR(view->state().playbackTime, pasted.startTime + 0.001, kClipboardEps);

        view->undo();
        const auto& restored = view->state().editorTimeline.tracks[0].clips;
        EXPECT_EQ(spans(restored), spans(before.tracks[0].clips));
        EXPECT_EQ(ids(restored), ids(before.tracks[0].clips));
    }
}

TEST_F(LayerClipboardViewTest, APastedScreenLayerBringsItsAnnotationsAndCameraClipsAlong)
{
    layers({{0, 10}, {10, 20}});
    const QUuid copiedID = QUuid::createUuid();
    const QUuid audioID = QUuid::createUuid();
    // The copied clip covers 10 to 14 and is pasted at 20, a shift of 10 s. cam2 (12 to 17)
    // becomes 22 to 27 and is cut at 24. cam0 (9 to 14) would start at 19 and is held to 20. cam5
    // (15 to 20) would start at 25, past the end, and gets the last 0.05 s. The clip whose movie
    // is absent is dropped.
    const TimelineClip cam2 = test::clipOf(media.file(QStringLiteral("cam2.mov")), 12, 5);
    const TimelineClip camEarly = test::clipOf(media.file(QStringLiteral("cam0.mov")), 9, 5);
    const TimelineClip camLate = test::clipOf(media.file(QStringLiteral("cam5.mov")), 15, 5);
    TimelineClip camGone = test::clipOf(media.missing(QStringLiteral("gone.mov")), 10, 1);

    EditorAnnotation note = test::textAnnotation(11.5, 1);
    EditorAnnotation timeless = test::textAnnotation(0, 1);
    // An annotation without a start time has nothing to shift and must still have none after the
    // paste.
    timeless.startTime.reset();
    EditorAnnotation ownCaption = test::captionAnnotation(12, 1, QStringLiteral("x"), {}, copiedID);
    EditorAnnotation cameraCaption =
        test::captionAnnotation(13, 1, QStringLiteral("y"), {}, cam2.id);
    // A caption's source ID follows what was pasted with it. The screen clip and cam2 get new IDs,
    // so their captions are pointed at those, while the audio clip is not part of the payload and
    // its caption keeps the old ID.
    EditorAnnotation audioCaption =
        test::captionAnnotation(13.5, 1, QStringLiteral("z"), {}, audioID);

    EditorLayerPasteboardPayload payload;
    payload.kind = PasteKind::screen;
    payload.screenClip = test::clipOf(media.file(QStringLiteral("copied.mov")), 10, 4);
    payload.screenClip->id = copiedID;
    ZelEditorState look = test::minimalEditorState();
    look.annotations =
        serializeAnnotations({note, timeless, ownCaption, cameraCaption, audioCaption});
    payload.screenClip->editorState = look;
    payload.cameraClips = std::vector<TimelineClip>{camLate, cam2, camEarly, camGone};
    payload.sourceOwnerScreenClipID = copiedID;
    payload.sourceTimelineStart = 10;
    payload.sourceDuration = 4;
    payload.sourceLocalStart = 0;

    auto view = open();
    view->setPlaybackTime(15, false);
    ASSERT_TRUE(view->controllers().clipboard().pasteScreenLayer(payload));

    const auto screen = savedTrack(*view, 0);
    ASSERT_EQ(screen.size(), 3u);
    const TimelineClip& pasted = screen[2];
    EXPECT_EQ(spans({pasted}), (std::vector<std::pair<double, double>>{{20, 24}}));

    const auto cameras = savedTrack(*view, 1);
    ASSERT_EQ(cameras.size(), 3u);
    std::map<QString, std::pair<double, double>> byFile;
    QUuid pastedCam2;
    for (const TimelineClip& clip : cameras) {
        byFile[clip.name] = {clip.startTime, clip.startTime + clip.duration};
        if (clip.name == cam2.name)
            pastedCam2 = clip.id;
        EXPECT_NE(clip.id, cam2.id);
    }
    EXPECT_NEAR(byFile[cam2.name].first, 22, kClipboardEps);
    EXPECT_NEAR(byFile[cam2.name].second, 24, kClipboardEps);
    EXPECT_NEAR(byFile[camEarly.name].first, 20, kClipboardEps);
    EXPECT_NEAR(byFile[camLate.name].first, 23.95, kClipboardEps);
    EXPECT_NEAR(byFile[camLate.name].second, 24, kClipboardEps);

    std::map<QString, ZelAnnotation> byText;
    for (const ZelAnnotation& a : pasted.editorState->annotations) {
        EXPECT_NE(a.id, note.id);
        EXPECT_NE(a.id, ownCaption.id);
        byText[a.geometry.asText()->value] = a;
    }
    ASSERT_EQ(byText.size(), 4u); // "Hello" twice collapses: note and timeless share a text
    EXPECT_NEAR(byText[QStringLiteral("x")].startTime.value_or(-1), 22, kClipboardEps);
    EXPECT_EQ(byText[QStringLiteral("x")].sourceClipID, pasted.id);
    EXPECT_EQ(byText[QStringLiteral("y")].sourceClipID, pastedCam2);
    EXPECT_EQ(byText[QStringLiteral("z")].sourceClipID, audioID);
    std::vector<std::optional<double>> starts;
    for (const ZelAnnotation& a : pasted.editorState->annotations)
        starts.push_back(a.startTime);
    // Sorted by start time with the timeless one first, although it was second in the payload.
    // 11.5, 12, 13 and 13.5 have each gained 10.
    EXPECT_EQ(starts, (std::vector<std::optional<double>>{std::nullopt, 21.5, 22, 23, 23.5}));
    EXPECT_NEAR(view->state().playbackTime, 20.001, kClipboardEps);

    // One step takes back the screen clip together with its camera clips.
    view->undo();
    EXPECT_EQ(view->state().editorTimeline.tracks[0].clips.size(), 2u);
    EXPECT_TRUE(view->state().editorTimeline.tracks[1].clips.empty());
}

TEST_F(LayerClipboardViewTest, CameraClipsAndAnnotationsArePastedIntoTheTargetClip)
{
    layers({{0, 10}, {10, 20}});
    const TimelineClip camera = test::clipOf(media.file(QStringLiteral("cam.mov")), 2, 3);
    auto view = open();
    view->selectTimelineClip(selection::Screen{layer(1).id}, false);
    // Only 0.02 s is left before the target ends at 20, less than the 0.05 s a pasted clip is
    // given at least, so the start moves back to 19.95 and the 3 s clip shrinks to 0.05 s.
    view->setPlaybackTime(19.98, false);
    ASSERT_TRUE(view->controllers().clipboard().copyCameraClipToPasteboard(camera, false));
    ASSERT_TRUE(view->controllers().clipboard().pasteFocusedLayerFromPasteboard());
    auto cameras = savedTrack(*view, 1);
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_NEAR(cameras[0].startTime, 19.95, kClipboardEps);
    EXPECT_NEAR(cameras[0].duration, 0.05, kClipboardEps);
    EXPECT_EQ(view->state().selection.selectedCameraClipID, cameras[0].id);

    // The movie is gone: nothing is pasted.
    media.remove(camera.sourceURL);
    // The clipboard still holds the payload that was pasted a moment ago, so the refusal comes
    // from the file, and the track keeps its single clip.
    EXPECT_FALSE(view->controllers().clipboard().pasteFocusedLayerFromPasteboard());
    EXPECT_EQ(savedTrack(*view, 1).size(), 1u);

    // An 8 s annotation pasted 1 s before the end of its target lasts 1 s; twice, two IDs.
    EditorLayerPasteboardPayload payload;
    payload.kind = PasteKind::annotation;
    payload.annotation = serializeAnnotation(test::textAnnotation(3, 8));
    payload.sourceDuration = 8;
    view->selectTimelineClip(selection::Screen{layer(1).id}, false);
    view->setPlaybackTime(19, false);
    const std::size_t undoSteps = view->undoHistory().undoEntries().size();
    ASSERT_TRUE(view->controllers().clipboard().pasteAnnotationLayer(payload));
    const auto firstPaste = view->state().selection.selectedAnnotationID;
    // The first paste selected the new annotation, so target and playhead are set again to give
    // both pastes the same start.
    view->selectTimelineClip(selection::Screen{layer(1).id}, false);
    view->setPlaybackTime(19, false);
    ASSERT_TRUE(view->controllers().clipboard().pasteAnnotationLayer(payload));
    const auto secondPaste = view->state().selection.selectedAnnotationID;
    EXPECT_EQ(view->undoHistory().undoEntries().size(), undoSteps + 2);
    const auto annotations = savedTrack(*view, 0)[1].editorState->annotations;
    ASSERT_EQ(annotations.size(), 2u);
    ASSERT_TRUE(firstPaste && secondPaste);
    EXPECT_NE(*firstPaste, *secondPaste);
    for (const ZelAnnotation& annotation : annotations) {
        EXPECT_TRUE(annotation.id == *firstPaste || annotation.id == *secondPaste);
        EXPECT_NEAR(annotation.startTime.value_or(-1), 19, kClipboardEps);
        EXPECT_NEAR(annotation.duration.value_or(-1), 1, kClipboardEps);
    }
}

TEST_F(LayerClipboardViewTest, AZoomKeyframeLandsOnTheTargetsZoomTimeAndOpensTheZoomTab)
{
    layers({{0, 10}, {10, 20}});
    // The target's zoom time is 3 at its start and runs at twice the timeline's speed. A local
    // start of 1 s therefore lands at 3 + 1 * 2 = 5, and 0.5 s of animation becomes 1.
    layer(1).zoomPlaybackRate = 2;
    layer(1).zoomReferenceStartOffset = 3;
    auto view = open();
    view->selectTimelineClip(selection::Screen{layer(1).id}, false);
    // The playhead at 2 is outside the selected layer, so the copied local start decides the
    // place: 10 + 1 = 11 on the timeline, where the playhead is then put with 1 ms added.
    view->setPlaybackTime(2, false);
    EditorLayerPasteboardPayload payload;
    payload.kind = PasteKind::zoomKeyframe;
    payload.zoomKeyframe = ZelZoomKeyframe{};
    payload.zoomKeyframe->zoomPercent = 200;
    payload.sourceLocalStart = 1;
    payload.sourceDuration = 0.5;
    payload.sourceZoomLocalAnimationDuration = 0.5;
    const std::size_t undoSteps = view->undoHistory().undoEntries().size();
    ASSERT_TRUE(view->controllers().clipboard().pasteZoomKeyframe(payload));

    const auto& keyframes = view->state().zoom.keyframes();
    ASSERT_EQ(keyframes.size(), 1u);
    EXPECT_NE(keyframes[0].id, payload.zoomKeyframe->id);
    EXPECT_NEAR(keyframes[0].time, 5, kClipboardEps);
    EXPECT_NEAR(keyframes[0].animationDuration, 1, kClipboardEps);
    EXPECT_EQ(keyframes[0].zoomPercent, 200);
    EXPECT_EQ(view->state().zoom.selectedKeyframeID(), keyframes[0].id);
    EXPECT_EQ(view->settings().selectedScreenInspectorTabRawValue(), QStringLiteral("Zoom"));
    EXPECT_NEAR(view->state().playbackTime, 11.001, kClipboardEps);
    // The live keyframes and those in the saved clip must agree, or reopening the project would
    // lose the paste.
    EXPECT_EQ(savedTrack(*view, 0)[1].editorState->mediaZoomKeyframes, keyframes);
    EXPECT_EQ(view->undoHistory().undoEntries().size(), undoSteps + 1);

    view->undo();
    EXPECT_TRUE(view->state().zoom.keyframes().empty());
    EXPECT_TRUE(savedTrack(*view, 0)[1].editorState->mediaZoomKeyframes.empty());
}

class AudioPasteTest : public LayerClipboardViewTest {
protected:
    AudioPasteTest()
    {
        // A real file of 60 s is needed because the length of the media limits the paste. EXPECT
        // stands here because ASSERT cannot be used in a constructor.
        EXPECT_TRUE(test::generateTone(media.path(QStringLiteral("voice.wav")), 60, 440, 8000, 1));
        voice = test::clipOf(QUrl::fromLocalFile(media.path(QStringLiteral("voice.wav"))), 10, 10);
    }

    EditorLayerPasteboardPayload audioPayload(std::vector<EditorAnnotation> captions = {}) const
    {
        EditorLayerPasteboardPayload payload;
        payload.kind = PasteKind::audio;
        payload.audioClip = voice;
        // The owner ID is random and matches no screen clip, so the captions have to find their
        // new clip by time and not by the owner they were copied from.
        payload.captionOwners = std::vector<EditorLayerPasteboardCaptionOwner>{
            {QUuid::createUuid(), serializeAnnotations(captions)}};
        payload.sourceTimelineStart = voice.startTime;
        payload.sourceDuration = voice.duration;
        payload.sourceLocalStart = 0;
        return payload;
    }

    TimelineClip pastedAudio(FramboltEditorView& view)
    {
        // Relies on the paste having selected its clip, since the track may hold others.
        for (const TimelineClip& clip : savedTrack(view, 2)) {
            if (clip.id == view.state().selection.selectedAudioClipID)
                return clip;
        }
        ADD_FAILURE() << "no pasted audio clip";
        return {};
    }

    TimelineClip voice;
};

TEST_F(AudioPasteTest, TheClipIsPastedAtThePlayheadWithinTheTimelineAndItsMedia)
{
    // At 25 the 30 s timeline leaves room for 5 s of the 10. At 30 nothing is left, so the clip
    // moves back to 29.95 and gets 0.05 s. With an offset of 56 the 60 s file has just 4 s to
    // give.
    const struct {
        double playhead;
        double offset, copiedDuration;
        double start, duration;
    } cases[] = {{12, 0, 10, 12, 10},
                 {25, 0, 10, 25, 5},
                 {30, 0, 10, 29.95, 0.05},
                 {2, 56, 4, 2, 4}}; // 4 s of media left, though the copy says 10 s
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playhead);
        layers({{0, 30}});
        auto view = open();
        view->setPlaybackTime(c.playhead, false);
        EditorLayerPasteboardPayload payload = audioPayload();
        payload.audioClip->sourceStartOffset = c.offset;
        payload.audioClip->duration = c.copiedDuration;
        ASSERT_TRUE(view->controllers().clipboard().pasteAudioLayer(payload));
        const TimelineClip pasted = pastedAudio(*view);
        EXPECT_NE(pasted.id, voice.id);
        EXPECT_NEAR(pasted.startTime, c.start, kClipboardEps);
        EXPECT_NEAR(pasted.duration, c.duration, kClipboardEps);
        EXPECT_NEAR(view->state().playbackTime, c.start + 0.001, kClipboardEps);
    }
}

TEST_F(AudioPasteTest, CaptionsFollowTheAudioIntoTheClipTheyOverlapMost)
{
    // Word times count from the start of the caption, not from the start of the timeline.
    const std::vector<CaptionWordTiming> words = {{QStringLiteral("one"), 0, 0.5},
                                                  {QStringLiteral("two"), 0.6, 1.2},
                                                  {QStringLiteral("three"), 1.5, 1.9}};
    const EditorAnnotation caption =
        test::captionAnnotation(11, 2, QStringLiteral("one two three"), words, voice.id);
    // A caption with a foreign source ID in the same payload must be left out; otherwise the owner
    // would hold three annotations below and not two.
    const EditorAnnotation stranger =
        test::captionAnnotation(11, 2, QStringLiteral("not ours"), {}, QUuid::createUuid());
    // The paste at 40 moves the voice on by 30 s, so the caption goes from 11-13 to 41-43. A split
    // at 42.5 leaves 1.5 s in the first clip against 0.5 s, and "three", which starts right at
    // 42.5, is dropped. A split at 42 is a tie of 1 s each, which goes to the later clip: the
    // caption loses its first second and with it "one", but "two" straddles the cut and stays.
    const struct {
        double split;
        std::size_t owner;
        double start, end;
        QString text;
    } cases[] = {
        {42.5, 0, 41, 42.5, QStringLiteral("one two")},
        {42, 1, 42, 43, QStringLiteral("two three")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.split);
        layers({{0, c.split}, {c.split, 60}});
        // A record of a tool this build does not know stays where it is.
        ZelAnnotation unknownTool = serializeAnnotation(test::textAnnotation(1, 1));
        unknownTool.toolRawValue = QStringLiteral("laserPointer");
        ZelEditorState look = test::minimalEditorState();
        look.annotations = {unknownTool};
        layer(c.owner).editorState = look;
        // An older clip whose drive is not mounted stays on the track.
        const TimelineClip offline =
            test::clipOf(media.missing(QStringLiteral("elsewhere.wav")), 1, 2);
        session.timeline.tracks[2].clips = {offline};
        auto view = open();
        view->setPlaybackTime(40, false);
        ASSERT_TRUE(
            view->controllers().clipboard().pasteAudioLayer(audioPayload({caption, stranger})));

        const TimelineClip pasted = pastedAudio(*view);
        const auto audio = savedTrack(*view, 2);
        ASSERT_EQ(audio.size(), 2u);
        EXPECT_EQ(audio[0].id, offline.id);
        const auto screen = savedTrack(*view, 0);
        std::vector<ZelAnnotation> held = screen[c.owner].editorState->annotations;
        ASSERT_EQ(held.size(), 2u);
        EXPECT_EQ(held[0], unknownTool);
        // The unknown record has been checked in its place, so it is taken off to leave the pasted
        // caption at index 0.
        held.erase(held.begin());
        EXPECT_TRUE(!screen[1 - c.owner].editorState ||
                    screen[1 - c.owner].editorState->annotations.empty());
        EXPECT_EQ(held[0].sourceClipID, pasted.id);
        EXPECT_NE(held[0].id, caption.id);
        EXPECT_NEAR(held[0].startTime.value_or(-1), c.start, kClipboardEps);
        EXPECT_NEAR(held[0].startTime.value_or(0) + held[0].duration.value_or(0), c.end,
                    kClipboardEps);
        EXPECT_EQ(held[0].geometry.asText()->value, c.text);
        EXPECT_EQ(held[0].animationTimingRawValue, QStringLiteral("wordByWord"));

        view->undo();
        EXPECT_EQ(view->state().editorTimeline.tracks[2].clips.size(), 1u);
    }
}

// Another process on the same display: it reads the layer this editor copied (the editor's
// event loop serves the X11 selection meanwhile), and a layer it offers as plain text only
// is pasted here.
TEST_F(LayerClipboardViewTest, ALayerTravelsBetweenTwoProcessesBothWays)
{
    layers({{0, 5}, {5, 8}});
    auto view = open();
    ASSERT_TRUE(view->controllers().clipboard().copyScreenClipToPasteboard(layer(1).id, false));
    // Encoding the decoded payload again must give the same bytes as the copy itself, since the
    // peer's output is compared with it. The document also has to fit on one line, as that output
    // is split at line breaks.
    const QByteArray copied = encodeEditorLayerPayload(clipboardPayload()).value_or("");

    QProcess reader;
    reader.start(test::helperProgram(QStringLiteral("layer_clipboard_peer")),
                 {QStringLiteral("read")});
    // QProcess::waitForFinished would block this thread, and the reader would wait for clipboard
    // data that the blocked editor could not hand over.
    ASSERT_TRUE(test::waitFor([&] { return reader.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QList<QByteArray> lines = reader.readAllStandardOutput().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], copied); // under our type
    EXPECT_EQ(lines[1], copied); // as plain text

    const QString textFile = home.filePath(QStringLiteral("layer.json"));
    ASSERT_TRUE(writeFileAtomically(textFile, copied));
    QProcess owner;
    owner.start(test::helperProgram(QStringLiteral("layer_clipboard_peer")),
                {QStringLiteral("put"), textFile});
    // The peer's line has to arrive before the clipboard is looked at; going on sooner could find
    // the editor's own copy still there.
    ASSERT_TRUE(test::waitFor([&] { return owner.canReadLine(); }, 20000))
        << owner.readAllStandardError().toStdString();
    EXPECT_EQ(owner.readLine().trimmed(), "ready");
    // Without our type on offer, a successful paste can have come from the text alone.
    ASSERT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(
        QString::fromLatin1(kEditorLayerMimeType)));
    view->setPlaybackTime(1, false);
    EXPECT_TRUE(view->controllers().clipboard().pasteFocusedLayerFromPasteboard());
    // The playhead at 1 is in the first layer, so the copy takes 5 to 8 and the old second layer
    // moves to 8 to 11.
    EXPECT_EQ(spans(savedTrack(*view, 0)),
              (std::vector<std::pair<double, double>>{{0, 5}, {5, 8}, {8, 11}}));
    // X11 clipboard data lives with its owner, so the peer is told to quit only after the paste
    // has read it.
    owner.write("done\n");
    EXPECT_TRUE(test::waitFor([&] { return owner.state() == QProcess::NotRunning; }, 20000));
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(LayerClipboardViewTest, DamagedDataUnderOurTypeIsRefusedWithAToast)
{
    layers({{0, 10}, {10, 20}});
    auto view = open();
    const TimelineProject before = view->state().editorTimeline;
    // The clipboard takes ownership of this object in setMimeData, so it is not deleted here.
    auto* data = new QMimeData;
    // The JSON stops in the middle of a string but is offered under the right type, so it is taken
    // for a layer and then fails to parse.
    data->setData(QString::fromLatin1(kEditorLayerMimeType), "{\"schema\":\"frambolt.editor");
    QGuiApplication::clipboard()->setMimeData(data);
    bool mediaTried = false;
    // The callback notes that it was called and returns false. It is still tried after the damaged
    // layer, and the paste as a whole then fails.
    EXPECT_FALSE(view->controllers().clipboard().pasteFocusedLayerFromPasteboard(
        [&] { return mediaTried = true, false; }));
    EXPECT_TRUE(mediaTried);
    EXPECT_EQ(toasts, QStringList{QStringLiteral(
                          "The copied layer could not be read: it is not valid JSON.")});
    EXPECT_EQ(view->state().editorTimeline, before);

    // Other text is no layer, and says nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("hello"));
    EXPECT_FALSE(view->controllers().clipboard().pasteFocusedLayerFromPasteboard());
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(LayerClipboardViewTest, WithNothingSelectedCopyTakesTheClipUnderThePlayhead)
{
    layers({{0, 10}, {10, 20}});
    auto view = open();
    view->deselectAllEditorElements();
    view->setPlaybackTime(12, false);
    ASSERT_TRUE(view->controllers().clipboard().copyFocusedLayerToPasteboard(false));
    EXPECT_EQ(clipboardPayload().screenClip->id, layer(1).id);
}

TEST_F(LayerClipboardViewTest, ACopyOfAnAnnotationStartsWhereItEndsInsideTheClipThere)
{
    layers({{0, 10}, {10, 20}});
    // A caption of its own clip ending where the next clip begins; a note 1 s before the
    // end of the last clip; one ending with the timeline.
    const EditorAnnotation caption =
        test::captionAnnotation(8, 2, QStringLiteral("a"), {}, layer(0).id);
    const EditorAnnotation nearEnd = test::textAnnotation(17, 2);
    const EditorAnnotation atEnd = test::textAnnotation(18, 2);
    ZelEditorState first = test::minimalEditorState();
    first.annotations = serializeAnnotations({caption});
    layer(0).editorState = first;
    ZelEditorState second = test::minimalEditorState();
    second.annotations = serializeAnnotations({nearEnd, atEnd});
    layer(1).editorState = second;
    auto view = open();
    const auto undoSteps = [&] { return view->undoHistory().undoEntries().size(); };

    // The note ends at 20, where the timeline ends, so a copy would have no clip to start in and
    // nothing is changed, not even the undo history.
    view->selectTimelineClip(selection::Annotation{layer(1).id, atEnd.id}, false);
    const auto before = undoSteps();
    EXPECT_FALSE(view->controllers().keyboard().duplicateSelectedAnnotationAtEnd());
    EXPECT_EQ(undoSteps(), before);
    EXPECT_EQ(savedTrack(*view, 0)[1].editorState->annotations.size(), 2u);

    view->selectTimelineClip(selection::Annotation{layer(1).id, nearEnd.id}, false);
    // 17 + 2 puts the copy at 19, and its 2 s are cut to the 1 s left before 20.
    ASSERT_TRUE(view->controllers().keyboard().duplicateSelectedAnnotationAtEnd());
    EXPECT_EQ(undoSteps(), before + 1);
    const QUuid copyID = *view->state().selection.selectedAnnotationID;
    EXPECT_NE(copyID, nearEnd.id);
    std::optional<ZelAnnotation> copy;
    // Held in a variable because, before C++23, a range-for straight over savedTrack(*view, 0)[1]
    // would run on a destroyed temporary.
    const auto afterCopy = savedTrack(*view, 0);
    for (const ZelAnnotation& a : afterCopy[1].editorState->annotations)
        if (a.id == copyID)
            copy = a;
    ASSERT_TRUE(copy);
    EXPECT_NEAR(copy->startTime.value_or(-1), 19, kClipboardEps);
    EXPECT_NEAR(copy->duration.value_or(-1), 1, kClipboardEps);

    view->selectTimelineClip(selection::Annotation{layer(0).id, caption.id}, false);
    // The caption ends at 10, which is the start of the second layer, so the copy goes there with
    // its full 2 s. Its source was the layer it sat in and becomes the layer it now sits in, while
    // the original stays behind in the first.
    ASSERT_TRUE(view->controllers().keyboard().duplicateSelectedAnnotationAtEnd());
    const auto saved = savedTrack(*view, 0);
    EXPECT_EQ(saved[0].editorState->annotations.size(), 1u);
    std::optional<ZelAnnotation> moved;
    for (const ZelAnnotation& a : saved[1].editorState->annotations)
        if (a.id == *view->state().selection.selectedAnnotationID)
            moved = a;
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->startTime.value_or(-1), 10, kClipboardEps);
    EXPECT_NEAR(moved->duration.value_or(-1), 2, kClipboardEps);
    EXPECT_EQ(moved->sourceClipID, layer(1).id);

    view->undo();
    // Undo removes just the last copy: the two notes and the copy at 19 remain.
    EXPECT_EQ(savedTrack(*view, 0)[1].editorState->annotations.size(), 3u);
}

TEST(ZoomKeyframeDuplicateTime, IsOneSecondLaterOnTheTimelineAndStaysInItsClip)
{
    const auto clip = [](double duration, double rate, std::optional<double> reference,
                         std::optional<double> referenceStart = {}) {
        TimelineClip c = test::screenClip(0, duration);
        c.zoomPlaybackRate = rate;
        c.zoomReferenceDuration = reference;
        c.zoomReferenceStartOffset = referenceStart;
        return std::optional(c);
    };
    struct Case {
        double time;
        std::optional<TimelineClip> clip;
        double expected;
    };
    // Without a clip the result is still held at 0, and this happens after the second is added: -3
    // + 1 = -2 gives 0. In the fourth case 0.5 lies before the reference start of 2, so it is
    // taken as 2 and becomes 3.
    const Case cases[] = {
        {4.5, clip(5, 1, 5), 5}, // the clip's end, not beyond
        {2, clip(5, 2, 10), 4},  // two seconds of reference are one on the timeline
        {1, clip(5, 1, std::nullopt), 2},
        {0.5, clip(5, 1, 5, 2), 3}, // before the reference start: from the clip's start
        {3, std::nullopt, 4},
        {-3, std::nullopt, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(zoomKeyframeTimeOneSecondLater(c.time, c.clip), c.expected, kClipboardEps)
            << c.time;
}

TEST_F(LayerClipboardViewTest, ADuplicatedKeyframeIsSelectedSavedAndOneUndoStep)
{
    layers({{0, 5}});
    auto view = open();
    view->selectTimelineClip(selection::Screen{layer(0).id}, false);
    // The project has no keyframe yet, so nothing is selected to duplicate and the call must
    // refuse.
    EXPECT_FALSE(view->controllers().keyboard().duplicateSelectedZoomKeyframeOneSecondLater());
    ZelZoomKeyframe keyframe;
    keyframe.time = 1;
    keyframe.zoomPercent = 180;
    now += 1;
    view->commitLook([&](EditorLookEdit& edit) {
        edit.zoom().replaceMediaZoomKeyframes({keyframe}, keyframe.id, false);
    });
    const std::size_t undoSteps = view->undoHistory().undoEntries().size();
    now += 5;
    ASSERT_TRUE(view->controllers().keyboard().duplicateSelectedZoomKeyframeOneSecondLater());
    const auto& keyframes = view->state().zoom.keyframes();
    ASSERT_EQ(keyframes.size(), 2u);
    // 1 + 1 = 2 lies well inside the 5 s layer, so the limit at the clip's end does not come into
    // play.
    EXPECT_NEAR(keyframes[1].time, 2, kClipboardEps);
    EXPECT_EQ(keyframes[1].zoomPercent, 180);
    EXPECT_EQ(view->state().zoom.selectedKeyframeID(), keyframes[1].id);
    EXPECT_EQ(view->undoHistory().undoEntries().size(), undoSteps + 1);
    EXPECT_EQ(savedTrack(*view, 0)[0].editorState->mediaZoomKeyframes.size(), 2u);
}

} // namespace
} // namespace frambolt
