// The layer timing commands over a real editor and generated media: each edit read back from
// the live state, the undo history and the saved project file (writes counted).

#include "editor/timing/layer_timing_controller.h"

#include "editor/timing/layer_timing_fixture.h"
#include "render/text/text_word_timing.h"
#include "support/ffprobe_json.h"
#include "editor/import/import_controller.h"
#include "editor/versions/versions_controller.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace frambolt {
namespace {

using test::LayerTimingTest;

// Drives the timing commands for annotations, screen clips and camera clips, and checks that an
// edit stores the right value with the right number of undo steps and writes. A typical test
// selects a layer, wraps its drag in a begin and end call, then compares live state, step count
// and saved file. Values at their defaults are stored as absent, so many checks tell an empty
// optional from a stored number. The write count adds up within a test and starts again when a
// project is opened.
TEST(TransitionStartValues, RowsStoreAbsentAtTheirDefaultAndLimitToTheirRange)
{
    using F = TransitionStartField;
    struct Case {
        F field;
        double value;
        std::optional<double> stored;
    };
    // Defaults match within a small tolerance, so opacity 0.00005 and blur 10.00009 are stored as
    // absent, as is vertical offset 5. Other values are limited first: 500 becomes 200, 80 becomes
    // 40 and -3 becomes -2. NaN is stored as absent too, so it cannot reach the project.
    for (const Case& c :
         {Case{F::opacity, 0, std::nullopt}, Case{F::opacity, 0.00005, {}},
          Case{F::opacity, 0.5, 0.5}, Case{F::verticalOffset, 5, {}},
          Case{F::verticalOffset, 500, 200}, Case{F::blur, 80, 40}, Case{F::blur, 10.00009, {}},
          Case{F::scale, -3, -2}, Case{F::scale, std::nan(""), {}}})
        EXPECT_EQ(storedTransitionStartValue(c.field, c.value), c.stored)
            << int(c.field) << " " << c.value;
}

TEST_F(LayerTimingTest, ResetMovesAnAnnotationToTheStartAsOneSavedStep)
{
    const std::size_t before = steps();
    timing().resetAnnotationStartTime(note.id);
    // The note moves from 12 s to 0 and keeps its length of 3 s.
    EXPECT_EQ(liveTiming(note), (AnnotationResolvedTiming{0, 3, 3}));
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(settledWrites(), 1);
    // The start is saved as an explicit 0, not left absent.
    EXPECT_EQ(savedAnnotation(note)->startTime, std::optional(0.0));

    view->undo();
    EXPECT_NEAR(liveTiming(note).start, 12, 1e-9);
    // Already at the start, or as long as the timeline: nothing to reset.
    const std::size_t undone = steps();
    timing().resetAnnotationStartTime(banner.id);
    EXPECT_EQ(steps(), undone);
}

// Trims the caption, which runs from 2 s to 6 s, within one range gesture. A refused range returns
// false and leaves the annotation as it was, and the gesture can go on with another range.
TEST_F(LayerTimingTest, ATrimmedCaptionKeepsItsOverlappingWordsAndARangeWithoutWordsIsRefused)
{
    const EditorAnnotation whole = live(caption);
    timing().beginAnnotationRangeGesture();
    EXPECT_FALSE(timing().setAnnotationTimelineRange(caption.id, 4.85, 4.95)); // between words
    EXPECT_EQ(live(caption), whole);
    EXPECT_TRUE(timing().setAnnotationTimelineRange(caption.id, 3, 6));
    timing().endAnnotationRangeGesture();
    const EditorAnnotation& trimmed = live(caption);
    EXPECT_EQ(trimmed.geometry.asText()->value, QStringLiteral("two three four"));
    ASSERT_TRUE(trimmed.wordAnimationTimings);
    ASSERT_EQ(trimmed.wordAnimationTimings->size(), 3u);
    // Word times count from the caption's start. With the caption now starting at 3 s, 0 means
    // that "two" is still spoken at 3 s.
    EXPECT_NEAR(trimmed.wordAnimationTimings->front().startSeconds, 0, 1e-9); // kept in place
    // The refused range and the accepted one share a gesture, which ends in a single write.
    EXPECT_EQ(settledWrites(), 1);
    EXPECT_EQ(savedAnnotation(caption)->startTime, std::optional(3.0));
}

TEST_F(LayerTimingTest, AnnotationTransitionMomentsAreStoredAsFractionsOfItsLength)
{
    select(title);
    timing().beginTransitionGesture();
    timing().applyTransitionRangeToAnnotation(title.id, 0.2, 1);
    later();
    timing().applyTransitionRangeToAnnotation(title.id, 0.5, 3);
    timing().endTransitionGesture();
    // The title is 4 s long, so 0.5 s is stored as 0.125 and 3 s as 0.75. The values of the first
    // move are replaced, not combined.
    EXPECT_EQ(live(title).transitionInStartNormalized, std::optional(0.125));
    EXPECT_EQ(live(title).transitionOutStartNormalized, std::optional(0.75));
    EXPECT_EQ(settledWrites(), 1);
    EXPECT_EQ(savedAnnotation(title)->transitionOutStartNormalized, std::optional(0.75));
    view->undo(); // the drag was one step
    EXPECT_EQ(live(title).transitionInStartNormalized, std::nullopt);

    // A caption without stored moments runs its intro from its start and its outro at its end.
    const AnnotationTransitionModel model =
        resolvedAnnotationTransitionModel(serializeAnnotation(live(caption)), total());
    // The resolved model gives moments in timeline seconds, not fractions: the caption starts at 2
    // s and ends at 6 s.
    EXPECT_NEAR(model.transitionInStart, 2, 1e-9);
    EXPECT_NEAR(model.transitionOutStart, 6, 1e-9);
}

TEST_F(LayerTimingTest, ALayerTransitionDragBackAtTheDefaultsStoresAbsentAndSavesOnce)
{
    selectSegment();
    timing().beginTransitionGesture();
    timing().applyScreenLayerTransitionRange(liveScreen(), 0.5, 12);
    // The segment is 20 s long, so 0.5 s becomes 0.5 / 20 = 0.025. A screen layer's fractions are
    // kept in the editor's current look.
    EXPECT_EQ(view->state().look.layerTransitionInStartNormalized, std::optional(0.025));
    // The full range, 0 to 20 s, is the default. Both fractions must go back to absent and not
    // stay as 0 and 1.
    timing().applyScreenLayerTransitionRange(liveScreen(), 0, 20);
    timing().endTransitionGesture();
    EXPECT_EQ(view->state().look.layerTransitionInStartNormalized, std::nullopt);
    EXPECT_EQ(view->state().look.layerTransitionOutStartNormalized, std::nullopt);
    // The drag ended where it began and still counts as one save.
    EXPECT_EQ(settledWrites(), 1);

    selectCamera(camera.id);
    timing().beginTransitionGesture();
    timing().applyCameraLayerTransitionRange(liveCamera(), 1, 8);
    // A camera clip keeps its fractions in its own editor state, which has to exist before it can
    // be read below.
    ASSERT_TRUE(liveCamera().editorState);
    // 1 s of the clip's 10 s.
    EXPECT_EQ(liveCamera().editorState->layerTransitionInStartNormalized, std::optional(0.1));
    timing().applyCameraLayerTransitionRange(liveCamera(), 0, 10);
    timing().endTransitionGesture();
    EXPECT_EQ(liveCamera().editorState->layerTransitionInStartNormalized, std::nullopt);
    EXPECT_EQ(liveCamera().editorState->layerTransitionOutStartNormalized, std::nullopt);
    // One write for the screen drag and one for the camera drag.
    EXPECT_EQ(settledWrites(), 2);
}

TEST_F(LayerTimingTest, StartValuesReadClampedAndStoreAbsentAtTheirDefaults)
{
    note.transitionStartBlur = 80;
    // The changed note has to go into the look and the look into the segment before open() builds
    // the editor from them.
    look.annotations = serializeAnnotations({note, title, banner, caption});
    segment.editorState = look;
    open({camera});
    select(note);
    // The stored 80 is limited to 40 on reading, without being rewritten.
    EXPECT_EQ(timing().selectedAnnotationTransitionStartState().blurRadius, 40);
    timing().setSelectedAnnotationTransitionStartValue(TransitionStartField::opacity, 0.00005);
    EXPECT_EQ(live(note).transitionStartBlur, std::optional(80.0)); // until the row changes it
    later();
    timing().setSelectedAnnotationTransitionStartValue(TransitionStartField::verticalOffset, 30);
    later();
    timing().setSelectedAnnotationTransitionStartValue(TransitionStartField::verticalOffset, 5);
    // Going from 30 back to the default 5 removes the stored value, and reading then fills in the
    // 5 again.
    EXPECT_EQ(live(note).transitionStartY, std::nullopt);
    EXPECT_EQ(timing().selectedAnnotationTransitionStartState().verticalOffset, 5);
    later();
    timing().setSelectedAnnotationTransitionStartValue(TransitionStartField::blur, 12);
    EXPECT_EQ(savedAnnotation(note)->transitionStartBlur, std::optional(12.0));

    selectSegment();
    later();
    timing().setScreenLayerTransitionStartValue(TransitionStartField::scale, -1.5);
    EXPECT_EQ(view->state().look.layerTransitionStartScale, std::optional(-1.5));
    later();
    timing().setScreenLayerTransitionStartValue(TransitionStartField::opacity, 0);
    EXPECT_EQ(view->state().look.layerTransitionStartOpacity, std::nullopt);

    // A camera clip without a look of its own shows the defaults; the first change stores one.
    selectCamera(camera.id);
    // The expected state holds the defaults that are stored as absent elsewhere, among them
    // vertical offset 5 and blur 10.
    EXPECT_EQ(timing().cameraLayerTransitionStartState(liveCamera()),
              (TransitionVisualState{0, 0, 5, 10, 1}));
    timing().setCameraLayerTransitionStartValue(TransitionStartField::horizontalOffset, -40);
    ASSERT_TRUE(liveCamera().editorState);
    EXPECT_EQ(liveCamera().editorState->layerTransitionStartX, std::optional(-40.0));
}

TEST_F(LayerTimingTest, TheWordTimingDraftAppliesOnlyAListOfTimings)
{
    select(caption);
    timing().setWordTimingJSONEditorExpanded(true);
    // A reference into the live state, so the checks below see each later change of the draft and
    // its error message.
    const WordTimingDraftState& tasks = view->state().wordTimingDraft;
    EXPECT_TRUE(tasks.annotationWordTimingJSONDraft.contains(QStringLiteral("\"three\"")));
    // Replaces the whole draft, applies it and returns the timings the caption then has, whether
    // or not the draft was accepted.
    const auto apply = [&](const QString& draft) {
        later();
        timing().setWordTimingJSONDraft(draft);
        timing().applyWordTimingJSONDraft();
        return live(caption).wordAnimationTimings;
    };
    const std::vector<CaptionWordTiming> original = *caption.wordAnimationTimings;
    // Three ways to be refused: a single object instead of a list, an entry without startSeconds,
    // and text that is not complete JSON. The caption keeps its earlier timings in all three
    // cases.
    for (const QString& bad :
         {QStringLiteral("{\"word\": \"a\", \"startSeconds\": 0}"),
          QStringLiteral("[{\"word\": \"a\", \"endSeconds\": 1}]"), QStringLiteral("[1, 2")}) {
        EXPECT_EQ(apply(bad), original) << bad.toStdString();
        EXPECT_EQ(tasks.annotationWordTimingJSONErrorMessage,
                  std::optional(QStringLiteral("Invalid word timing JSON.")));
    }
    // Of the three entries, the one with a blank word is dropped. The others are sorted by start,
    // so "a" at 0.5 comes before "b" at 2, whose end of 1 lies before its start.
    const auto sorted = apply(QStringLiteral(
        R"([{"word": "b", "startSeconds": 2, "endSeconds": 1}, {"word": "a", "startSeconds": 0.5}, {"word": "  ", "startSeconds": 1}])"));
    ASSERT_TRUE(sorted);
    ASSERT_EQ(sorted->size(), 2u);
    EXPECT_EQ((*sorted)[0].word, QStringLiteral("a"));
    EXPECT_EQ((*sorted)[1].endSeconds, std::optional(2.0)); // raised to its start
    EXPECT_EQ(tasks.annotationWordTimingJSONErrorMessage, std::nullopt);
    // A successful apply rewrites the draft from the stored list, so the text shows the dropped,
    // sorted and corrected entries.
    EXPECT_EQ(tasks.annotationWordTimingJSONDraft, encodedWordAnimationJSONString(*sorted));
    EXPECT_EQ(savedAnnotation(caption)->wordAnimationTimings, sorted);

    // "[ ]" is parsed and stores an empty list. "[]", with or without whitespace around it,
    // removes the timings altogether, and so does a blank draft.
    EXPECT_EQ(apply(QStringLiteral("[ ]")), std::optional(std::vector<CaptionWordTiming>{}));
    EXPECT_EQ(apply(QStringLiteral("\n[]\n")), std::nullopt);
    EXPECT_EQ(tasks.annotationWordTimingJSONDraft, QStringLiteral("\n[]\n")); // as typed
    // Stores an empty list again, so that the blank draft below has something to remove.
    apply(QStringLiteral("[ ]"));
    EXPECT_EQ(apply(QStringLiteral("  \n ")), std::nullopt);

    timing().setWordTimingJSONEditorExpanded(false);
    // Closing the editor replaces the typed text with the draft for the stored state, which for
    // absent timings is "[]".
    EXPECT_EQ(tasks.annotationWordTimingJSONDraft, QStringLiteral("[]"));
}

TEST_F(LayerTimingTest, ReloadSpreadsTheWordsOfAWordByWordTextOverItsAnimation)
{
    EditorAnnotation words = test::textAnnotation(3, 1, QStringLiteral("one two three four"));
    words.animationTimingRawValue = QStringLiteral("wordByWord");
    look.annotations = serializeAnnotations({words});
    segment.editorState = look;
    open({camera});
    select(words);
    timing().reloadWordTimingJSONDraft();
    const QJsonArray entries =
        QJsonDocument::fromJson(
            view->state().wordTimingDraft.annotationWordTimingJSONDraft.toUtf8())
            .array();
    ASSERT_EQ(entries.size(), 4);
    // The four words share the text's 1 s evenly: they start at 0, 0.25, 0.5 and 0.75 s after its
    // start, and the last one ends at 1.
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(entries[i].toObject()[QStringLiteral("startSeconds")].toDouble(),
                         0.25 * i);
    EXPECT_DOUBLE_EQ(entries[3].toObject()[QStringLiteral("endSeconds")].toDouble(), 1.0);
    EXPECT_EQ(live(words).wordAnimationTimings, std::nullopt); // shown, not stored
}

TEST_F(LayerTimingTest, AScreenTrimDragIsOneStepAndOneSaveEvenWithoutMovement)
{
    selectSegment();
    // Returns the numbers by value, so "before" stays a snapshot while the clips change. It
    // includes the note and the camera clip, because a screen trim can move them as well.
    const auto place = [this] {
        const TimelineClip& clip = liveScreen();
        return std::tuple(clip.startTime, clip.duration, clip.sourceStartOffset,
                          liveTiming(note).start, liveCamera().startTime);
    };
    const auto before = place();
    const std::size_t stepsBefore = steps();
    timing().beginScreenClipTrim(RangeHandle::start);
    // A drag without movement still leaves an undo step and a write, while all the positions stay
    // the same.
    timing().moveScreenClipTrim(0);
    timing().endScreenClipTrim();
    EXPECT_EQ(steps(), stepsBefore + 1);
    EXPECT_EQ(settledWrites(), 1);
    EXPECT_EQ(place(), before);

    timing().beginScreenClipTrim(RangeHandle::start);
    timing().moveScreenClipTrim(2);
    timing().moveScreenClipTrim(5); // the total movement, not added up
    timing().endScreenClipTrim();
    // Moves of 2 and then 5 give an offset of 5, not 7, and leave 20 - 5 = 15 s.
    EXPECT_NEAR(liveScreen().sourceStartOffset, 5, 1e-6);
    EXPECT_NEAR(liveScreen().duration, 15, 1e-6);
    EXPECT_EQ(settledWrites(), 2);
    // 12 - 5 = 7. Shifting the note for both moves would have put it at 5.
    EXPECT_NEAR(liveTiming(note).start, 7, 1e-6); // owned annotations follow once
    view->undo();
    EXPECT_EQ(place(), before);
    // The undo took off the second trim's step and left that of the drag without movement.
    EXPECT_EQ(steps(), stepsBefore + 1);
}

TEST_F(LayerTimingTest, AScreenTrimKeepsAtLeastItsLeastLengthOfSource)
{
    // The second number is 0.05 s times the playback rate: 0.2 at rate 4, and 0.025 at 0.25, which
    // counts as 0.5.
    for (const auto& [rate, shortest] : {std::pair{4.0, 0.2}, std::pair{0.25, 0.025}}) {
        segment.zoomPlaybackRate = rate;
        segment.duration = 4;
        open({});
        selectSegment();
        // Copied before the drag, so the start can be compared afterwards.
        const ScreenClipTrimModel model = *timing().activeScreenClipTrimModel();
        timing().beginScreenClipTrim(RangeHandle::end);
        // Far more than the clip's length, so the result is set by the least length and not by the
        // movement.
        timing().moveScreenClipTrim(-100);
        timing().endScreenClipTrim();
        const ScreenClipTrimModel trimmed = *timing().activeScreenClipTrimModel();
        // The trim's own least length (0.05 s of timeline) lies under the 0.1 s of timeline
        // every laid-out screen clip keeps, in the preview and in the export alike, so the
        // layout's floor is the one that holds: 0.4 s of source at rate 4, 0.05 s at 0.25
        // (which plays as 0.5).
        EXPECT_GE(trimmed.trimEnd - trimmed.trimStart, shortest - 1e-9) << rate;
        EXPECT_NEAR(trimmed.trimEnd - trimmed.trimStart, 0.1 * trimmed.playbackRate, 1e-6);
        // Dragging the end handle must leave the start where it was.
        EXPECT_NEAR(trimmed.trimStart, model.trimStart, 1e-9);
        // A later commit of the track (here a mute) lays the clip out again and keeps it as
        // trimmed.
        timing().setScreenClipMuted(segment.id, true);
        EXPECT_NEAR(timing().activeScreenClipTrimModel()->trimEnd, trimmed.trimEnd, 1e-9) << rate;
    }
}

TEST_F(LayerTimingTest, MutingIsAStepOnlyWhenTheFlagChangesAndAFailedSaveStaysVisible)
{
    const std::size_t before = steps();
    timing().setScreenClipMuted(segment.id, true);
    // Repeats the current value, so it adds neither a step nor a write.
    timing().setScreenClipMuted(segment.id, true);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_TRUE(liveScreen().isMuted);
    EXPECT_EQ(settledWrites(), 1);

    breakProjectFile();
    timing().setScreenClipMuted(segment.id, false);
    // The edit is applied and can be undone even though its save fails.
    EXPECT_EQ(steps(), before + 2);
    // The status is read after pending writes have finished, as it would not yet show the failure
    // before that.
    view->waitForPendingWrites();
    EXPECT_FALSE(view->document().saveStatus().saved);
    repairProjectFile();
    // Has to differ from the current false, since an unchanged flag would not start the save that
    // clears the failed status.
    timing().setScreenClipMuted(segment.id, true);
    view->waitForPendingWrites();
    EXPECT_TRUE(view->document().saveStatus().saved);
    EXPECT_TRUE(firstTrack(*saved().timeline, TimelineTrackKind::screen)->clips.at(0).isMuted);
}

TEST_F(LayerTimingTest, AReplacedCameraFileKeepsTheClipInPlaceAsFarAsItHolds)
{
    // The offset and duration expected after the replacement, and the length of the sound in the
    // new file.
    struct Case {
        QUrl file;
        double offset;
        double duration;
        double linkedAudioSeconds; // 0: no sound
    };
    // The clip starts 3 s into its source and lasts 10 s. The long movie holds all of that, the
    // short one has 5 - 3 = 2 s left, and a still has no time of its own, so its offset becomes 0
    // and the 10 s stay.
    for (const Case& c :
         {Case{longMovie, 3, 10, 60}, Case{shortMovie, 3, 2, 5}, Case{still, 0, 10, 0}}) {
        open({camera});
        selectCamera(camera.id);
        const std::size_t before = steps();
        timing().replaceCameraClipSourceWithFile(camera.id, c.file);
        // Wait for the import first, then process events, so that its result has reached the
        // timeline before the clip is read.
        view->controllers().imports().waitForMediaImports();
        QCoreApplication::processEvents();
        const TimelineClip& replaced = liveCamera();
        const QString name = QFileInfo(c.file.toLocalFile()).fileName();
        EXPECT_EQ(replaced.name, name);
        EXPECT_NE(replaced.sourceURL, c.file); // the media library's copy
        EXPECT_NEAR(replaced.sourceStartOffset, c.offset, 1e-6) << name.toStdString();
        EXPECT_NEAR(replaced.duration, c.duration, 1e-6) << name.toStdString();
        EXPECT_EQ(replaced.id, camera.id);
        // Replacing the picture and its linked sound is one step together.
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(settledWrites(), 1);
        if (c.linkedAudioSeconds == 0)
            continue;
        const TimelineTrack* audio =
            firstTrack(view->state().editorTimeline, TimelineTrackKind::audio);
        // The sound's clip is found by its link to the camera clip's id, which the replacement
        // must therefore keep.
        const auto linked =
            std::ranges::find(audio->clips, std::optional(camera.id), &TimelineClip::linkedClipID);
        ASSERT_NE(linked, audio->clips.end());
        EXPECT_EQ(linked->sourceURL, replaced.sourceURL);
        const QJsonObject probe = test::probeWithFfprobe(linked->sourceURL.toLocalFile());
        EXPECT_FALSE(test::ffprobeStream(probe, QStringLiteral("audio")).isEmpty());
        // ffprobe writes the duration as a JSON string, so it is read as text and then converted.
        EXPECT_NEAR(probe[QStringLiteral("format")]
                        .toObject()[QStringLiteral("duration")]
                        .toString()
                        .toDouble(),
                    c.linkedAudioSeconds, 0.2);
    }
}

TEST_F(LayerTimingTest, FilesThatCannotBeASourceAndVanishedClipsChangeNothing)
{
    selectCamera(camera.id);
    // A copy, so the comparison below covers the whole timeline and not just the camera clip.
    const TimelineProject before = view->state().editorTimeline;
    timing().replaceCameraClipSourceWithFile(camera.id, sound);
    view->controllers().imports().waitForMediaImports();
    QCoreApplication::processEvents();
    // A new id stands for a clip that is gone by the time its source is replaced.
    timing().replaceCameraClipSource(QUuid::createUuid(), longMovie);
    EXPECT_EQ(view->state().editorTimeline, before);

    selectSegment();
    timing().replaceSelectedScreenClipSource(shortMovie);
    view->controllers().imports().waitForMediaImports();
    QCoreApplication::processEvents();
    EXPECT_EQ(liveScreen().name, QStringLiteral("short.mp4"));
    EXPECT_EQ(liveScreen().id, segment.id);
}

class CameraLayoutTest : public LayerTimingTest {
protected:
    // Opens the project again with two camera clips that differ in shadow strength, 30 and 50, and
    // in scene transition style, "fade" and none. The first clip is selected afterwards, as its
    // layout is the one that gets copied.
    void SetUp() override
    {
        LayerTimingTest::SetUp();
        ZelEditorState own = test::minimalEditorState();
        own.cameraPiPShadowStrength = 30;
        own.cameraPiPWidthNormalized = 0.3;
        own.sceneTransitionStyleRawValue = QStringLiteral("fade");
        first = test::clipOf(cameraMovie, 1, 4);
        first.editorState = own;
        second = test::clipOf(cameraMovie, 8, 4);
        own.cameraPiPShadowStrength = 50;
        own.sceneTransitionStyleRawValue.reset();
        second.editorState = own;
        open({first, second});
        selectCamera(first.id);
    }
    TimelineClip first, second;
};

TEST_F(CameraLayoutTest, ApplyCopiesTheWholeLayoutOnceAndOnlyWhereItDiffers)
{
    // The scene transition style is not part of the layout, so applying copies the shadow strength
    // of 30 and leaves the second clip without a style.
    const std::size_t before = steps();
    timing().applySelectedCameraLayoutToAllCameraClips();
    EXPECT_EQ(liveCamera(1).editorState->cameraPiPShadowStrength, std::optional(30.0));
    EXPECT_EQ(liveCamera(1).editorState->sceneTransitionStyleRawValue, std::nullopt); // its own
    EXPECT_EQ(liveCamera(0).editorState, first.editorState);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(settledWrites(), 1);
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Applied camera layout to all layers")});

    // With nothing left to change there is no step, no write and no message.
    timing().applySelectedCameraLayoutToAllCameraClips(); // all equal now
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(settledWrites(), 1);
    EXPECT_EQ(toasts.size(), 1);

    timing().resetSelectedCameraLayoutToDefaults();
    // Resetting clears the layout value to absent, while the "fade" style stays.
    EXPECT_EQ(liveCamera(0).editorState->cameraPiPShadowStrength, std::nullopt);
    EXPECT_EQ(liveCamera(0).editorState->sceneTransitionStyleRawValue, QStringLiteral("fade"));
    EXPECT_EQ(steps(), before + 2);
    EXPECT_EQ(toasts.last(), QStringLiteral("Reset camera layout"));
    timing().resetSelectedCameraLayoutToDefaults();
    EXPECT_EQ(toasts.size(), 2);
}

TEST_F(CameraLayoutTest, ApplyWhileAVersionIsReviewedChangesTheTimelineButWritesNothing)
{
    // A version has to be saved and the entries refreshed before there is one to load.
    view->controllers().versions().saveProjectVersionFromPanel();
    view->controllers().versions().refreshProjectVersionEntries();
    ASSERT_FALSE(view->state().versions.projectVersionEntries.empty());
    const ProjectVersionEntry entry = view->state().versions.projectVersionEntries.front();
    view->controllers().versions().loadProjectVersionForReview(entry);
    ASSERT_TRUE(view->state().versions.isPreviewingProjectVersion);
    selectCamera(first.id);
    // Counted after the version calls, so that writes made by them are not blamed on the command
    // below.
    const int written = settledWrites();
    timing().applySelectedCameraLayoutToAllCameraClips();
    EXPECT_EQ(liveCamera(1).editorState->cameraPiPShadowStrength, std::optional(30.0));
    EXPECT_EQ(toasts.last(), QStringLiteral("Applied camera layout to all layers"));
    // The layout change and its message appear as usual, but the write count stays put while a
    // version is previewed.
    EXPECT_EQ(settledWrites(), written);
}

} // namespace
} // namespace frambolt
