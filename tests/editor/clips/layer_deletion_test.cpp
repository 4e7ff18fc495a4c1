/*
 * Checks that deleting timeline layers takes their dependents along and puts the rest of the
 * timeline right. The fixture lays out two screen clips, with annotations, a camera clip and its
 * linked sound on the first, and passes hooks that record questions, toasts and log lines in place
 * of real windows. Its tests call the removal functions on the shared context, then look at the
 * tracks, the undo history and the save count. The texts and the real dialog are tested on their
 * own, outside the fixture.
 */
#include "editor/clips/layer_deletion.h"

#include "editor/timeline/timeline_undo.h"
#include "editor/ui/screen_layer_deletion_dialog.h"
#include "support/event_loop_waits.h"
#include "editor/support/timeline_editing_test_support.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::clipOf;
using test::textAnnotation;

TEST(ScreenLayerDeletionTexts, NameTheLayerAndItsDependents)
{
    // Each count has its own singular and plural, and a zero count drops its part of the phrase.
    // With both at zero a general wording takes its place.
    const struct {
        int cameras, annotations;
        const char* summary;
    } cases[] = {{1, 3, "1 camera layer and 3 annotations"},
                 {0, 2, "2 annotations"},
                 {2, 1, "2 camera layers and 1 annotation"},
                 {0, 0, "its dependent layers"}};
    for (const auto& c : cases)
        EXPECT_EQ(screenLayerDeletionDependencySummary({c.cameras, c.annotations}),
                  QString::fromUtf8(c.summary));
    const TimelineClip clip = clipOf(QUrl::fromLocalFile(QStringLiteral("/m/take.mov")), 0, 1);
    EXPECT_EQ(screenLayerDeletionMessageText(clip), QStringLiteral("Delete \"take.mov\"?"));
    EXPECT_EQ(screenLayerDeletionInformativeText({1, 3}),
              QStringLiteral("Deleting this image/video layer will also delete 1 camera layer and "
                             "3 annotations. Any linked camera audio for those layers will be "
                             "removed too."));
}

class LayerDeletionTest : public test::TimelineEditingFixture {
protected:
    // Builds first at 0 to 10 s with three annotations and second at 10 to 20 s with none. The
    // camera clip at 2 to 5 s lies over first, and its sound is tied to it by linkedClipID, so
    // deleting first affects one camera layer and three annotations.
    LayerDeletionTest()
    {
        first = clipOf(media.file("take.mov"), 0, 10);
        first.editorState =
            lookWith({textAnnotation(1, 1), textAnnotation(2, 1), textAnnotation(3, 1)});
        second = clipOf(media.file("other.mov"), 10, 10);
        camera = clipOf(media.file("cam.mov"), 2, 3);
        cameraAudio = clipOf(media.file("cam-mic.m4a"), 2, 3);
        cameraAudio.linkedClipID = camera.id;
        screenTrack() = {first, second};
        cameraTrack() = {camera};
        audioTrack() = {cameraAudio};
        // The answer is read from confirm at the time of the call, so a test can switch from
        // cancel, the default, to agree between two deletions.
        hooks.confirmDeletingScreenLayer = [this](const TimelineClip& clip,
                                                  const ScreenLayerDeletionImpact& impact) {
            asked.push_back({clip.id, impact});
            return confirm;
        };
        hooks.showToast = [this](const QString& message, double seconds) {
            toasts.push_back(message);
            EXPECT_EQ(seconds, 1.6);
        };
        hooks.appendLog = [this](const QString& line) { logLines.push_back(line); };
    }

    test::MediaFolder media;
    TimelineClip first, second, camera, cameraAudio;
    LayerDeletionHooks hooks;
    bool confirm = false;
    std::vector<std::pair<QUuid, ScreenLayerDeletionImpact>> asked;
    QStringList toasts, logLines;
};

TEST_F(LayerDeletionTest, DependentsAreConfirmedAndCancelChangesNothing)
{
    const TimelineProject before = state.editorTimeline;
    EXPECT_FALSE(removeScreenClip(context, first.id, true, hooks));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].second, (ScreenLayerDeletionImpact{1, 3}));
    EXPECT_EQ(state.editorTimeline, before);
    EXPECT_TRUE(history.undoEntries().empty());
    EXPECT_EQ(saves, 0);

    confirm = true;
    ASSERT_TRUE(removeScreenClip(context, first.id, true, hooks));
    ASSERT_EQ(screenTrack().size(), 1u);
    EXPECT_EQ(screenTrack()[0].id, second.id);
    // The second clip moves from 10 to 0 because the screen track closes the gap left by the
    // first.
    EXPECT_EQ(screenTrack()[0].startTime, 0);
    EXPECT_TRUE(cameraTrack().empty());
    EXPECT_TRUE(audioTrack().empty()); // the camera clip's sound went with it
    EXPECT_EQ(saves, 1);

    // One undo step must bring back the screen clip, the camera clip, its sound and the old start
    // times together.
    undo(context);
    EXPECT_EQ(state.editorTimeline, before);
}

TEST_F(LayerDeletionTest, TheLastLayerStaysAndALayerWithoutDependentsGoesUnasked)
{
    confirm = true;
    // No camera clip or annotation depends on second, so the hook is not called even though it
    // would agree.
    EXPECT_TRUE(removeScreenClip(context, second.id, true, hooks));
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(removeScreenClip(context, first.id, false, hooks));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("At least one layer is required")});
    EXPECT_EQ(logLines, QStringList{QStringLiteral(
                            "Editor: Delete blocked: attempted to remove last screen layer")});
    EXPECT_EQ(screenTrack().size(), 1u);
    EXPECT_EQ(history.undoEntries().size(), 1u);
}

TEST_F(LayerDeletionTest, DeletingLinkedAudioGivesTheOwnerItsOwnSoundBack)
{
    first.appliedAudioSourceURL = media.file("voice.m4a");
    first.appliedAudioSourceStartOffset = 1;
    first.audioProcessingMetadata = TimelineClipAudioProcessingMetadata{"cleanvoice", {}, {}};
    // The track holds copies made in the constructor, so the changed first has to be put in again.
    screenTrack() = {first, second};
    TimelineClip voice = clipOf(media.file("voice.m4a"), 0, 10);
    voice.linkedClipID = first.id;
    audioTrack() = {voice, cameraAudio};
    state.playbackTime = 4;

    // The first clip plays voice.m4a through its applied audio fields. Removing the audio clip
    // linked to it must clear the URL, the offset and the processing metadata together.
    ASSERT_TRUE(removeTimelineClip(context, TimelineTrackKind::audio, voice.id));
    EXPECT_EQ(screenAt(0).appliedAudioSourceURL, std::nullopt);
    EXPECT_EQ(screenAt(0).appliedAudioSourceStartOffset, std::nullopt);
    EXPECT_EQ(screenAt(0).audioProcessingMetadata, std::nullopt);
    EXPECT_EQ(state.playbackTime, 4);

    // Only the camera's sound is left on the audio track by now, and it goes with its clip. A
    // second try finds nothing, returns false and adds no undo step, so the history holds two
    // entries.
    ASSERT_TRUE(removeTimelineClip(context, TimelineTrackKind::camera, camera.id));
    EXPECT_TRUE(audioTrack().empty());
    EXPECT_FALSE(removeTimelineClip(context, TimelineTrackKind::camera, camera.id));
    EXPECT_EQ(history.undoEntries().size(), 2u);
}

TEST_F(LayerDeletionTest, AnAnnotationIsDeletedFromTheSegmentHoldingIt)
{
    // The annotation comes from first's stored look while second is the clip passed to own(), so
    // the search has to go beyond that clip.
    own(screenAt(1));
    const EditorAnnotation stored =
        editorAnnotations(*first.editorState, context.annotationLayout())[1];
    state.selection.isEditingSelectedText = true;
    ASSERT_TRUE(removeAnnotationTimelineLayer(context, stored.id));
    EXPECT_EQ(editorAnnotations(*screenAt(0).editorState, context.annotationLayout()).size(), 2u);
    EXPECT_FALSE(state.selection.isEditingSelectedText);
    EXPECT_FALSE(removeAnnotationTimelineLayer(context, stored.id));
    EXPECT_EQ(history.undoEntries().size(), 1u);
}

// The dialog on the X display: its texts, buttons and answer; a picture of it is saved when
// FRAMBOLT_SCREENSHOT_DIR names a folder.
TEST(ScreenLayerDeletionDialog, AsksWithDeleteLayerAndCancel)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        GTEST_SKIP() << "needs the widgets application";
    const TimelineClip clip = clipOf(QUrl::fromLocalFile(QStringLiteral("/m/take.mov")), 0, 1);
    const auto box = makeScreenLayerDeletionDialog(nullptr, clip, {1, 3});
    EXPECT_EQ(box->text(), QStringLiteral("Delete \"take.mov\"?"));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    ASSERT_EQ(box->buttons().size(), 2);
    box->show();
    ASSERT_TRUE(test::waitFor([&] { return box->isVisible(); }));
    if (const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !dir.isEmpty())
        box->grab().save(QDir(dir).filePath(QStringLiteral("screen_layer_deletion_dialog.png")));
    // Hidden because the box stays among the top-level widgets, and the click loop below presses
    // buttons in each visible message box.
    box->hide();

    for (const auto& [label, expected] : {std::pair{QStringLiteral("Cancel"), false},
                                          std::pair{QStringLiteral("Delete Layer"), true}}) {
        // The call that shows the dialog returns only after an answer, so the click is queued
        // first and runs inside the dialog's own event loop.
        QTimer::singleShot(0, [label = label] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* shown = qobject_cast<QMessageBox*>(widget);
                if (!shown || !shown->isVisible())
                    continue;
                for (QAbstractButton* button : shown->buttons())
                    if (button->text() == label)
                        button->click();
            }
        });
        EXPECT_EQ(confirmDeletingScreenLayer(nullptr, clip, {1, 3}), expected)
            << label.toStdString();
    }
}

} // namespace
} // namespace frambolt
