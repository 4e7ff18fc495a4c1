// The layout presets' commit over the commit port: one undo step, one save and one notice per
// change, nothing at all for a change that leaves every look as it was, and no write while a
// version is previewed.

#include "editor/layout/layout_presets_controller.h"

#include "editor/support/editor_test_support.h"
#include "project/timeline_queries.h"
#include "editor/support/commit_port_fixture.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace frambolt::test {
namespace {

// A file that cannot be opened reads as empty, so a caller has to rule out empty bytes before it
// compares two readings.
QByteArray fileBytes(const QUrl& url)
{
    QFile file(url.toLocalFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Segment A (0–5 s, no look of its own) with a camera clip (1–3 s, borrowing), segment B
// (5–10 s); the playhead in A, so A and its camera clip are the pane's context.
class LayoutPresetsControllerTest : public TempHomeTest {
protected:
    LayoutPresetsControllerTest() { QDir().mkpath(projectsDir); }

    // Runs while port is being initialised and fills a and camera, which is why both are declared
    // above port. The tests later use their ids to find the stored clips.
    static EditorSession makeSession(const QString& source, TimelineClip& a, TimelineClip& camera)
    {
        EditorSession session = CommitPortFixture::testSession(source, 10);
        a = screenClip(0, 5);
        TimelineClip b = screenClip(5, 5);
        camera = screenClip(1, 2);
        session.timeline.append(a, TimelineTrackKind::screen);
        session.timeline.append(b, TimelineTrackKind::screen);
        session.timeline.append(camera, TimelineTrackKind::camera);
        ZelEditorState baseline = minimalEditorState();
        baseline.backgroundBlur = 7; // marks the baseline in a stored look
        session.restoredState = baseline;
        return session;
    }

    void SetUp() override
    {
        port.tracksAppliedLook = true;
        // 2 s lies inside both the segment (0–5) and the camera clip (1–3), so a preset reaches
        // both.
        port.setPlaybackTime(2, false);
    }

    // Looks the clip up afresh, because a and camera do not follow changes made on the timeline.
    // The track must exist and hold the id.
    const TimelineClip& stored(TimelineTrackKind kind, const QUuid& id)
    {
        const TimelineTrack* track = firstTrack(port.state().editorTimeline, kind);
        return *std::ranges::find(track->clips, id, &TimelineClip::id);
    }
    std::size_t undoSteps() { return port.timelineContext().history().undoEntries().size(); }

    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    QString projectsDir = home.filePath(QStringLiteral("Projects"));
    TimelineClip a;
    TimelineClip camera;
    CommitPortFixture port{makeSession(home.filePath(QStringLiteral("take.mov")), a, camera),
                           settings, projectsDir};
    LayoutPresetsController presets{port};
};

// The first apply has to reach the live look, the segment and the camera clip as one change. The
// second finds all three already as asked and stops before it applies, saves, notifies or adds a
// step.
TEST_F(LayoutPresetsControllerTest, FullLayoutIsOneStepOneSaveOneNoticeAndTwiceIsOnce)
{
    ASSERT_EQ(presets.generalLayoutPreset(), std::nullopt);
    presets.applyGeneralLayoutPreset(GeneralLayoutPreset::full);

    EXPECT_EQ(port.toasts, QStringList{QStringLiteral("Applied Full layout to this segment")});
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(port.saves, 1);
    EXPECT_EQ(port.scopeDepth(), 0);
    ASSERT_TRUE(port.appliedLook);
    const ZelEditorState& live = *port.appliedLook;
    // An absent camera value becomes -1 here, so it fails the test instead of passing for a stored
    // 0.
    for (const double value :
         {live.paddingAmount, live.insetAmount, live.cornerRadius,
          live.cameraPiPPaddingAmount.value_or(-1), live.cameraPiPInsetAmount.value_or(-1),
          live.cameraPiPCornerRadiusAmount.value_or(-1)})
        EXPECT_EQ(value, 0);
    // The segment had no look: the baseline with the change.
    const auto& screenLook = stored(TimelineTrackKind::screen, a.id).editorState;
    ASSERT_TRUE(screenLook);
    // A blur of 7 can only come from the baseline, which shows that the new look was built on it
    // and not on an empty one.
    EXPECT_EQ(screenLook->backgroundBlur, 7);
    EXPECT_EQ(screenLook->paddingAmount, 0);
    EXPECT_EQ(screenLook->canvasRatioRawValue, QStringLiteral("16:9"));
    // The camera clip stores its look with the camera values only.
    const auto& cameraLook = stored(TimelineTrackKind::camera, camera.id).editorState;
    ASSERT_TRUE(cameraLook);
    EXPECT_EQ(cameraLook->cameraPiPPaddingAmount, 0.0);
    EXPECT_EQ(cameraLook->cameraPiPCornerRadiusAmount, 0.0);
    EXPECT_EQ(presets.generalLayoutPreset(), GeneralLayoutPreset::full);

    presets.applyGeneralLayoutPreset(GeneralLayoutPreset::full);
    EXPECT_EQ(port.toasts.size(), 1);
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(port.saves, 1);
    EXPECT_EQ(port.lookApplies, 1);
}

// The families are applied on top of one another, and each is read back before the next one
// changes the look again. Three real changes make three steps, three saves and three notices; the
// repeat at the end adds no step.
TEST_F(LayoutPresetsControllerTest, EachFamilyNamesItsChangeAndReadsBack)
{
    presets.applyGeneralCornerRadiusPreset(GeneralCornerRadiusPreset::twenty);
    EXPECT_EQ(presets.generalCornerRadiusPreset(), GeneralCornerRadiusPreset::twenty);
    presets.applyGeneralPositionPreset(GeneralPositionPreset::topLeftBottomRight);
    EXPECT_EQ(presets.generalPositionPreset(), GeneralPositionPreset::topLeftBottomRight);
    // The first corner in the preset's name is the camera's.
    EXPECT_EQ(stored(TimelineTrackKind::camera, camera.id).editorState->cameraPiPPositionRawValue,
              QStringLiteral("topLeft"));
    presets.applyGeneralPresentationPreset(GeneralPresentationPreset::halfSplit);
    EXPECT_EQ(presets.generalPresentationPreset(), GeneralPresentationPreset::halfSplit);
    EXPECT_EQ(port.toasts,
              (QStringList{QStringLiteral("Applied 20 rounded corners to this segment"),
                           QStringLiteral("Applied TopL/BotR positions to this segment"),
                           QStringLiteral("Applied 1/2 Split preset to this segment")}));
    EXPECT_EQ(undoSteps(), 3u);
    EXPECT_EQ(port.saves, 3);
    presets.applyGeneralPresentationPreset(GeneralPresentationPreset::halfSplit);
    EXPECT_EQ(undoSteps(), 3u);
}

TEST_F(LayoutPresetsControllerTest, AChangeOfTheLiveLookAloneIsStillOneStepAndOneSave)
{
    // No clip in context: the playhead past the end, nothing selected, no camera clip found.
    port.arrangedState().editorTimeline.tracks.clear();
    presets.applyGeneralCornerRadiusPreset(GeneralCornerRadiusPreset::ten);
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(port.saves, 1);
    EXPECT_EQ(port.appliedLook->cornerRadius, 10);
    presets.applyGeneralCornerRadiusPreset(GeneralCornerRadiusPreset::ten);
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(LayoutPresetsControllerTest, WhileAVersionIsPreviewedTheEditorChangesButNotTheFile)
{
    // A real save comes first so that there is a file to compare with. Its writes must finish
    // before the bytes are read, or a late one would look like a change made by the preset.
    port.saveThroughSaveChain();
    port.document().waitForPendingWrites();
    ASSERT_TRUE(port.document().projectFileURL());
    const QUrl file = *port.document().projectFileURL();
    const QByteArray before = fileBytes(file);
    ASSERT_FALSE(before.isEmpty());

    port.arrangedState().versions.isPreviewingProjectVersion = true;
    presets.applyGeneralLayoutPreset(GeneralLayoutPreset::large);
    // Waiting here gives a wrongly queued write the time to reach the file, so that the comparison
    // below can catch it.
    port.document().waitForPendingWrites();
    // The preview holds back the file only: the live look takes the padding of 20 and the notice
    // is still shown.
    EXPECT_EQ(port.appliedLook->paddingAmount, 20);
    EXPECT_EQ(port.toasts.size(), 1);
    EXPECT_EQ(fileBytes(file), before);
}

} // namespace
} // namespace frambolt::test
