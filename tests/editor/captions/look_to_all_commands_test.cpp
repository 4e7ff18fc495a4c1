/*
 * Checks the commands that copy the look of the segment on show, or the layout of a camera clip,
 * to the other layers, and the one that resets a camera layout. The fixture opens a view over
 * three screen segments and two camera clips, each marked with its own values so that a test can
 * tell which settings moved and which stayed. show() sets the working look of the first segment,
 * then a command runs, and the results are read from the timeline, the saved file, the toasts and
 * the undo history. expectNoChange() covers the runs that must leave all of this alone.
 */
#include "editor/shell/frambolt_editor_view.h"

#include "editor/support/editor_test_support.h"
#include "project/timeline_queries.h"
#include "project/zel_project_service.h"
#include "support/temp_home.h"
#include "editor/support/timeline_editing_test_support.h"
#include "editor/captions/captions_controller.h"
#include "editor/timeline/timeline_controller.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

ZelZoomKeyframe commandKeyframeAt(double time, double zoom)
{
    ZelZoomKeyframe keyframe;
    keyframe.id = QUuid::createUuid();
    keyframe.time = time;
    keyframe.zoomPercent = zoom;
    return keyframe;
}

// Three segments: A (0–4 s, on show), B (4–8 s, no look of its own: the baseline's) and
// C (8–12 s), with a camera clip in A and one in C; saved into a temporary home.
class LookToAllCommandsTest : public test::TempHomeTest {
protected:
    // Besides the call made by the test framework, one test calls this itself for each of its
    // cases. It therefore clears the toasts and replaces the view, and the fresh ids give each
    // round its own session and project.
    void SetUp() override
    {
        toasts.clear();
        // This look is restored with the session and stands in for clips without one, such as B
        // and the first camera clip. The font name and the blur of 3 make its values recognisable
        // once a clip has taken them over.
        baseline = test::minimalEditorState();
        baseline.captionFontName = QStringLiteral("Baseline Serif");
        baseline.backgroundBlur = 3;
        m_a = test::screenClip(0, 4);
        m_b = test::screenClip(4, 4);
        m_c = test::screenClip(8, 4);
        ZelEditorState lookC = test::minimalEditorState();
        lookC.captionFontName = QStringLiteral("Own Serif");
        lookC.canvasRatioRawValue = QStringLiteral("16:9");
        lookC.cameraPiPPositionRawValue = QStringLiteral("bottomRight");
        // One keyframe at the legacy 150 % and one at 220 %: the presets command must replace the
        // first and leave the second.
        lookC.mediaZoomKeyframes = {commandKeyframeAt(1, 150), commandKeyframeAt(2, 220)};
        m_c.editorState = lookC;
        m_c.zoomPlaybackRate = 1;
        m_cameraA = test::clipOf(m_media.file(QStringLiteral("cam-a.mov")), 0.5, 2);
        m_cameraC = test::clipOf(m_media.file(QStringLiteral("cam-c.mov")), 8.5, 2);
        // The placement, shadow and layer duration are what a layout reset clears. The "slide"
        // transition is there to show that the reset leaves it.
        ZelEditorState cameraLook = test::minimalEditorState();
        cameraLook.cameraPiPPositionRawValue = QStringLiteral("topLeft");
        cameraLook.cameraPiPShadowStrength = 0.8;
        cameraLook.cameraPiPWidthNormalized = 0.4;
        cameraLook.layerAnimationDuration = 0.9;
        cameraLook.sceneTransitionStyleRawValue = QStringLiteral("slide");
        m_cameraC.editorState = cameraLook;

        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = m_a.sourceURL;
        session.timeline = TimelineProject::empty(QStringLiteral("looks"));
        // The clips are appended in time order, so index 0, 1 and 2 on the screen track are A, B
        // and C. The members stay as they were built and later serve as the expected values after
        // an undo.
        for (const TimelineClip& clip : {m_a, m_b, m_c})
            session.timeline.append(clip, TimelineTrackKind::screen);
        for (const TimelineClip& clip : {m_cameraA, m_cameraC})
            session.timeline.append(clip, TimelineTrackKind::camera);
        session.timelineDuration = 12;
        session.restoredState = baseline;
        FramboltEditorView::Options options;
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        m_view = std::make_unique<FramboltEditorView>(std::move(session), m_settings, options);
        m_view->openProjectFileOnAppear();
        LayerDeletionHooks hooks;
        hooks.showToast = [this](const QString& message, double) { toasts << message; };
        m_view->controllers().timeline().deletion().setLayerDeletionHooks(hooks);
    }

    // Shows segment A with `look` as its working look (no undo step, no save). A look on show
    // never holds the legacy 150 % zoom (stored looks are migrated when shown), so the tests'
    // looks zoom otherwise.
    void show(const ZelEditorState& look)
    {
        // The look goes to A, and the playhead is then set to 1 s, which lies inside A (0–4 s), so
        // A is the segment the commands copy from.
        m_view->segmentState().applyEditorState(look, true, false, m_a.id);
        QCoreApplication::processEvents();
        m_view->setPlaybackTime(1, false);
    }
    const TimelineClip& clip(TimelineTrackKind kind, int index) const
    {
        // Clips are found by track kind, not by track position. The result refers to the current
        // state, so it is fetched anew after each command, and `at` throws on a wrong index.
        return firstTrack(m_view->state().editorTimeline, kind)->clips.at(size_t(index));
    }
    const TimelineClip& segment(int index) const { return clip(TimelineTrackKind::screen, index); }
    const TimelineClip& camera(int index) const { return clip(TimelineTrackKind::camera, index); }
    QByteArray savedBytes()
    {
        // Queued writes must finish first, or the bytes would belong to an earlier state. A file
        // that cannot be opened gives an empty array, which saved() then reports as a decoding
        // failure.
        m_view->waitForPendingWrites();
        QFile file(m_view->document().projectFileURL()->toLocalFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    ZelProjectFile saved()
    {
        auto decoded = ZelProjectService().decodeProject(savedBytes());
        EXPECT_TRUE(decoded);
        return decoded.value_or(ZelProjectFile{});
    }
    size_t undoCount() const { return m_view->undoHistory().undoEntries().size(); }

    // Runs a command that changes nothing: no step, no toast, the file untouched.
    void expectNoChange(const std::function<void()>& command)
    {
        // Reading the file waits for queued writes, so a save left over from an earlier command
        // ends up in `before` and is not blamed on this one. The second read waits too and catches
        // a late write by the command.
        const QByteArray before = savedBytes();
        const size_t steps = undoCount();
        const qsizetype shown = toasts.size();
        command();
        EXPECT_EQ(undoCount(), steps);
        EXPECT_EQ(toasts.size(), shown);
        EXPECT_EQ(savedBytes(), before);
    }

    ZelEditorState baseline;
    QStringList toasts;
    TimelineClip m_a, m_b, m_c, m_cameraA, m_cameraC;
    test::MediaFolder m_media;
    QSettings m_settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    // Declared last, so the view goes first on destruction, while the toast list and the folders
    // its callbacks use still exist.
    std::unique_ptr<FramboltEditorView> m_view;
};

TEST_F(LookToAllCommandsTest, PresetsTakeTheClampedDefaultZoomWhereTheLegacyZoomStood)
{
    // Segment zoom → zoom after the copy of a 350 % default (limited to 300).
    const struct {
        // 150.0005 still counts as the legacy 150 and becomes 300, so the match has a small
        // tolerance. 151 lies outside it and stays as the segment's own zoom.
        double zoom;
        double expected;
    } cases[] = {{150, 300}, {150.0005, 300}, {151, 151}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        // Starts each case from a fresh project, so undo steps, toasts and looks from the previous
        // zoom cannot leak in.
        SetUp();
        ZelEditorState look = test::minimalEditorState();
        // The default of 350 is above the limit and arrives in C as 300. The look's own zoom of
        // 120 must not arrive at all: C ends up at 300 or 151.
        look.mediaZoomDefaultPercent = 350;
        look.mediaZoomPercent = 120;
        look.paddingAmount = 33;
        look.sceneTransitionStyleRawValue = QStringLiteral("pushLeft");
        show(look);
        // C's zoom is committed as a timeline edit before the steps are counted, so it stays
        // outside the command's single undo step.
        ZelEditorState lookC = *segment(2).editorState;
        lookC.mediaZoomPercent = c.zoom;
        TimelineProject timeline = m_view->state().editorTimeline;
        timeline.tracks[0].clips[2].editorState = lookC;
        m_view->commitTimeline(timeline);
        const size_t steps = undoCount();

        m_view->controllers().captions().applyCurrentGeneralPresetsAndSceneTransitionToAllLayers();
        EXPECT_EQ(undoCount(), steps + 1);
        EXPECT_EQ(toasts.value(0), "Applied presets and scene transition to all layers");
        const ZelEditorState after = *segment(2).editorState;
        EXPECT_DOUBLE_EQ(after.mediaZoomPercent, c.expected);
        EXPECT_EQ(after.mediaZoomDefaultPercent, 300);
        ASSERT_EQ(after.mediaZoomKeyframes.size(), 2u);
        EXPECT_EQ(after.mediaZoomKeyframes[0].zoomPercent, 300); // the legacy 150 %
        EXPECT_EQ(after.mediaZoomKeyframes[1].zoomPercent, 220);
        EXPECT_EQ(after.paddingAmount, 33);
        EXPECT_EQ(after.sceneTransitionStyleRawValue, "pushLeft");
        EXPECT_EQ(after.captionFontName, "Own Serif");
        // B takes the baseline look as its own, with the presets.
        ASSERT_TRUE(segment(1).editorState);
        EXPECT_EQ(segment(1).editorState->captionFontName, "Baseline Serif");
        EXPECT_EQ(segment(1).editorState->paddingAmount, 33);

        const ZelProjectFile file = saved();
        ASSERT_TRUE(file.timeline);
        EXPECT_DOUBLE_EQ(file.timeline->tracks[0].clips[2].editorState->mediaZoomPercent,
                         c.expected);

        // A second run finds nothing to do: the 150s are already 300, and the padding and
        // transition already match.
        expectNoChange([&] {
            m_view->controllers()
                .captions()
                .applyCurrentGeneralPresetsAndSceneTransitionToAllLayers();
        });
        m_view->undo();
        // A single undo gets back to the zoom before the command, which also shows that the
        // repeated run left no step. B drops the look it had been given and borrows the baseline
        // again.
        EXPECT_EQ(segment(2).editorState->mediaZoomPercent, c.zoom);
        EXPECT_FALSE(segment(1).editorState);
    }
}

TEST_F(LookToAllCommandsTest, PresetsCarryTheContextCameraLayoutButNotItsShadow)
{
    show(test::minimalEditorState());
    // The selected camera clip supplies the layout to copy. Its own look has the position
    // "topLeft", a width of 0.4 and a shadow of 0.8.
    m_view->selectTimelineClip(EditorTimelineSelectionTarget(selection::Camera{m_cameraC.id}),
                               false);
    m_view->controllers().captions().applyCurrentGeneralPresetsAndSceneTransitionToAllLayers();

    ASSERT_TRUE(camera(0).editorState);
    EXPECT_EQ(camera(0).editorState->cameraPiPPositionRawValue, "topLeft");
    EXPECT_EQ(camera(0).editorState->cameraPiPWidthNormalized, 0.4);
    // The first camera clip had no look, so it starts from the baseline and takes position and
    // width from the selected clip. Its shadow remains the baseline's, while the selected clip
    // keeps its 0.8.
    EXPECT_EQ(camera(0).editorState->cameraPiPShadowStrength, baseline.cameraPiPShadowStrength);
    EXPECT_EQ(camera(1).editorState->cameraPiPShadowStrength, 0.8);
}

TEST_F(LookToAllCommandsTest, TheBackgroundReachesEverySegmentThatDiffersAsOneStep)
{
    ZelEditorState look = test::minimalEditorState();
    look.backgroundBlur = 21;
    // The path has a detour on purpose: it resolves to /tmp/sky.png, the form given to C further
    // down.
    look.uploadedBackgroundURL = QUrl::fromLocalFile(QStringLiteral("/tmp/pictures/../sky.png"));
    show(look);
    EXPECT_TRUE(m_view->controllers().captions().canApplyCurrentBackgroundToAllScreenLayers());
    const size_t steps = undoCount();

    m_view->controllers().captions().applyCurrentBackgroundToAllScreenLayers();
    EXPECT_EQ(undoCount(), steps + 1);
    EXPECT_EQ(toasts, QStringList{"Applied background to all layers"});
    for (int index : {1, 2}) {
        ASSERT_TRUE(segment(index).editorState);
        EXPECT_EQ(segment(index).editorState->backgroundBlur, 21);
    }
    // Only the background moved: B keeps the baseline's other settings, C its keyframes.
    EXPECT_EQ(segment(1).editorState->captionFontName, "Baseline Serif");
    EXPECT_EQ(segment(2).editorState->mediaZoomKeyframes.size(), 2u);
    // The command is offered only while some segment differs, so it is no longer available right
    // after it ran.
    EXPECT_FALSE(m_view->controllers().captions().canApplyCurrentBackgroundToAllScreenLayers());
    EXPECT_EQ(saved().timeline->tracks[0].clips[2].editorState->backgroundBlur, 21);

    // The same file by another path is the same background.
    TimelineProject timeline = m_view->state().editorTimeline;
    timeline.tracks[0].clips[2].editorState->uploadedBackgroundURL =
        QUrl::fromLocalFile(QStringLiteral("/tmp/sky.png"));
    m_view->commitTimeline(timeline);
    EXPECT_FALSE(m_view->controllers().captions().canApplyCurrentBackgroundToAllScreenLayers());
    expectNoChange(
        [&] { m_view->controllers().captions().applyCurrentBackgroundToAllScreenLayers(); });

    // Two steps are taken back: first the commit that changed C's path, then the background
    // command. The run that changed nothing in between added none.
    m_view->undo();
    m_view->undo();
    EXPECT_FALSE(segment(1).editorState);
    EXPECT_EQ(segment(2).editorState->backgroundBlur, m_c.editorState->backgroundBlur);
}

TEST_F(LookToAllCommandsTest, TheStyleAndSpeedReachEverySegmentButCaptionsRatioAndCameraStay)
{
    // The playback rate belongs to the clip and not to its look, so it is set through the timeline
    // instead of through show().
    TimelineProject timeline = m_view->state().editorTimeline;
    timeline.tracks[0].clips[0].zoomPlaybackRate = 2;
    m_view->commitTimeline(timeline);
    ZelEditorState look = test::minimalEditorState();
    look.shadowStrength = 0.66;
    look.cursorStyleRawValue = QStringLiteral("arrow");
    look.mediaZoomDefaultPercent = 200;
    look.mediaZoomPercent = 120;
    // Unlike the presets command, this one replaces the keyframes: C's two give way to this single
    // one at 250 %.
    look.mediaZoomKeyframes = {commandKeyframeAt(0.5, 250)};
    show(look);
    const size_t steps = undoCount();

    m_view->controllers().captions().applyCurrentStyleToAllScreenLayers();
    EXPECT_EQ(undoCount(), steps + 1);
    EXPECT_EQ(toasts, QStringList{"Applied style to all layers"});
    const ZelEditorState after = *segment(2).editorState;
    EXPECT_EQ(after.shadowStrength, 0.66);
    EXPECT_EQ(after.cursorStyleRawValue, "arrow");
    ASSERT_EQ(after.mediaZoomKeyframes.size(), 1u);
    EXPECT_EQ(after.mediaZoomKeyframes[0].zoomPercent, 250);
    EXPECT_EQ(after.captionFontName, "Own Serif");
    EXPECT_EQ(after.cameraPiPPositionRawValue, "bottomRight");
    // B is included although it began without a look: the rate is copied to each segment, and the
    // saved file must show it too.
    for (int index : {1, 2})
        EXPECT_EQ(segment(index).zoomPlaybackRate, 2);
    EXPECT_EQ(saved().timeline->tracks[0].clips[1].zoomPlaybackRate, 2);

    expectNoChange([&] { m_view->controllers().captions().applyCurrentStyleToAllScreenLayers(); });
    m_view->undo();
    // The same undo step covers both the clip's rate and its look.
    EXPECT_EQ(segment(2).zoomPlaybackRate, 1);
    EXPECT_EQ(segment(2).editorState->shadowStrength, m_c.editorState->shadowStrength);
}

TEST_F(LookToAllCommandsTest, ResettingTheCameraLayoutClearsItsPlacementAndLayerTransitionOnly)
{
    show(test::minimalEditorState());
    expectNoChange([&] {
        m_view->controllers().captions().resetSelectedCameraClipLayout();
    }); // nothing selected
    m_view->selectTimelineClip(EditorTimelineSelectionTarget(selection::Camera{m_cameraC.id}),
                               false);
    const size_t steps = undoCount();

    m_view->controllers().captions().resetSelectedCameraClipLayout();
    EXPECT_EQ(undoCount(), steps + 1);
    const ZelEditorState after = *camera(1).editorState;
    // The cleared settings become empty instead of getting a default value written in, so the clip
    // holds no placement of its own any more.
    EXPECT_FALSE(after.cameraPiPPositionRawValue);
    EXPECT_FALSE(after.cameraPiPShadowStrength);
    EXPECT_FALSE(after.layerAnimationDuration);
    // The scene transition is not part of the layout and survives, although the layer duration
    // next to it was removed.
    EXPECT_EQ(after.sceneTransitionStyleRawValue, "slide");
    const ZelProjectFile file = saved();
    ASSERT_TRUE(file.timeline);
    const TimelineTrack* cameras = firstTrack(*file.timeline, TimelineTrackKind::camera);
    EXPECT_FALSE(cameras->clips.at(1).editorState->cameraPiPPositionRawValue);

    expectNoChange([&] { m_view->controllers().captions().resetSelectedCameraClipLayout(); });
    m_view->undo();
    EXPECT_EQ(camera(1).editorState->cameraPiPPositionRawValue, "topLeft");

    // A borrowing clip already shows the default layout: it keeps borrowing.
    m_view->selectTimelineClip(EditorTimelineSelectionTarget(selection::Camera{m_cameraA.id}),
                               false);
    // The reset must not give this clip a look just to store empty settings in it. Otherwise it
    // would stop following the baseline, and the project file would change.
    expectNoChange([&] { m_view->controllers().captions().resetSelectedCameraClipLayout(); });
    EXPECT_FALSE(camera(0).editorState);
}

} // namespace
} // namespace frambolt
