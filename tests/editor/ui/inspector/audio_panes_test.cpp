// The audio panes in the editor's real window under Xvfb: the Audio tab of a screen clip and of
// a camera clip and the pane of a standalone sound clip, reached by selecting the clips; the
// volume row's drag as one step, the caption titles and counts, and the clean-up section's
// titles, switches and gates. Set FRAMBOLT_SCREENSHOT_DIR to keep pictures of the three panes.

#include "editor/ui/inspector/audio/audio_captions_block.h"
#include "editor/ui/inspector/audio/audio_clip_pane.h"
#include "editor/ui/inspector/audio/audio_level_rows.h"
#include "editor/ui/inspector/audio/cleanup_section.h"

#include "editor/model/audio/cleanup_presentation.h"
#include "editor/camera/camera_inspector_tab.h"
#include "editor/support/editor_view_test_support.h"
#include "editor/support/timeline_editing_test_support.h"
#include "editor/ui/shell/editor_workspace.h"
#include "editor/ui/inspector/inspector_panel.h"
#include "project/timeline_queries.h"
#include "support/media_generator.h"
#include "support/widget_screenshots.h"
#include "editor/audio/audio_cleanup_controller.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "editor/captions/caption_generation_controller.h"
#include "editor/captions/captions_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <functional>

namespace frambolt {
namespace {

using namespace frambolt::test;

// Tests the title and status functions on a bare task state, with no window or editor. One state
// is changed step by step, so later checks build on what earlier ones set.
TEST(CleanupPresentation, TitlesFollowTheRunAndTheQueue)
{
    // From the start of the run below, the first clip is being cleaned, the second waits in the
    // queue and the third is in neither place.
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    AudioCleanupTaskState tasks;
    EXPECT_EQ(cleanupButtonTitle(tasks, a), QStringLiteral("Clean audio"));
    EXPECT_TRUE(isCleanupButtonEnabled(tasks, a, true, true));
    EXPECT_FALSE(isCleanupButtonEnabled(tasks, a, true, false)); // signed out or no project
    EXPECT_FALSE(isCleanupButtonEnabled(tasks, a, false, true)); // nothing to clean
    // The first flag says whether there is anything to clean and wins over the rest; the second
    // tells a cleaned clip from one not yet cleaned.
    EXPECT_EQ(cleanvoiceStatusDescriptor(tasks, a, false, false).title,
              QStringLiteral("Unavailable"));
    EXPECT_EQ(cleanvoiceStatusDescriptor(tasks, a, true, true).title, QStringLiteral("Cleaned"));
    EXPECT_EQ(cleanvoiceStatusDescriptor(tasks, a, true, false).title,
              QStringLiteral("Not cleaned"));
    tasks.audioCleaningErrorMessage = QStringLiteral("Failed.");
    EXPECT_EQ(cleanupStatusLine(tasks, c)->text, QStringLiteral("Failed.")); // any clip

    // From here on a run has a target. The error message set above stays in the state, which the
    // last check relies on.
    tasks.isCleaningAudio = true;
    tasks.audioCleaningTargetClipID = a;
    tasks.pendingAudioCleanupClipIDs = {b};
    EXPECT_EQ(cleanupButtonTitle(tasks, a), QStringLiteral("Cleaning audio"));
    EXPECT_EQ(cleanupButtonTitle(tasks, b), QStringLiteral("Queued Clean Audio"));
    // A clip outside the queue can still be added during a run, so its button is enabled. The
    // waiting clip's button is not, as it is already in the queue.
    EXPECT_EQ(cleanupButtonTitle(tasks, c), QStringLiteral("Queue Clean Audio"));
    EXPECT_FALSE(isCleanupButtonEnabled(tasks, b, true, true));
    EXPECT_TRUE(isCleanupButtonEnabled(tasks, c, true, true));
    EXPECT_EQ(cleanvoiceStatusDescriptor(tasks, a, true, false).title, QStringLiteral("Cleaning"));
    // Waiting doesn't change the card: it still says "Not cleaned", and the queue shows only in
    // the button title and the status line.
    EXPECT_EQ(cleanvoiceStatusDescriptor(tasks, b, true, false).title,
              QStringLiteral("Not cleaned"));
    EXPECT_EQ(cleanupStatusLine(tasks, b)->text, QStringLiteral("Queued audio cleanup..."));
    EXPECT_FALSE(cleanupStatusLine(tasks, c)); // the error hides while a run has a target
}

// A whole editor window over a project with a screen clip, a camera clip and a sound clip. A test
// picks a clip, asks audioPane() for the pane on show and uses backend() to decide what the AI
// features may do.
class AudioPanesTest : public EditorViewTest {
protected:
    // Builds the media, the session, the view and the window in that order, since each needs the
    // one before it.
    void SetUp() override
    {
        video = home.filePath(QStringLiteral("take.mp4"));
        ASSERT_TRUE(generateVideo(video, GeneratedVideo{.seconds = 4}));
        sound = home.filePath(QStringLiteral("music.m4a"));
        ASSERT_TRUE(generateTone(sound, 3));
        TimelineClip screen = clipOf(QUrl::fromLocalFile(video), 0, 4);
        // Uses the same movie as the screen clip but is a clip of its own, so selecting or muting
        // one must not affect the other.
        TimelineClip camera = clipOf(QUrl::fromLocalFile(video), 0, 4);
        camera.name = QStringLiteral("Camera");
        TimelineClip audio = clipOf(QUrl::fromLocalFile(sound), 1, 2);
        // Selections and timeline lookups go by id, so the ids are noted while the clips are still
        // at hand.
        screenID = screen.id;
        cameraID = camera.id;
        audioID = audio.id;
        session.sourceURL = QUrl::fromLocalFile(video);
        session.timelineDuration = 4;
        session.timeline.append(screen, TimelineTrackKind::screen);
        session.timeline.append(camera, TimelineTrackKind::camera);
        session.timeline.append(audio, TimelineTrackKind::audio);
        view = open();
        workspace = std::make_unique<EditorWorkspace>(
            EditorPaneContext{
                *view,
                std::make_shared<BackgroundPictures>(QStringList{
                    qEnvironmentVariable("FRAMBOLT_SOURCE_DIR") + QStringLiteral("/resources")}),
                nullptr},
            standardEditorPanes());
        // The window has to be really visible, because audioPane() accepts only visible panes.
        workspace->resize(1360, 1400);
        workspace->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(workspace.get()));
        view->startEditorOnAppear({});
        // Lets the writes of the start finish, so they don't mix with the saves that a test
        // counts.
        view->waitForPendingWrites();
    }
    // The workspace was built on a reference to the view, so it must be destroyed first.
    void TearDown() override
    {
        workspace.reset();
        view.reset();
    }
    // Relies on the inspector slot holding an InspectorPanel, as it does with the standard panes.
    // The result is dereferenced without a check.
    InspectorPanel& panel() const
    {
        return *qobject_cast<InspectorPanel*>(workspace->slotWidget(WorkspaceSlot::inspector));
    }
    // Lets pending events run, so the panel has caught up with the last selection, and then
    // returns the visible pane. It gives null when the inspector shows something else, and panes
    // that exist but are hidden don't count.
    AudioClipPane* audioPane() const
    {
        QCoreApplication::processEvents();
        // The pane has no meta-object of its own: look it up by its type.
        for (QWidget* child : panel().findChildren<QWidget*>())
            if (auto* pane = dynamic_cast<AudioClipPane*>(child); pane && pane->isVisible())
                return pane;
        return nullptr;
    }
    // Sets up the sign-in and the configuration as two separate gates, because each has its own
    // note in the panes. The backend is usable only when both are true.
    void backend(bool signedIn, bool configured)
    {
        AudioCleanupHooks hooks;
        // The two flags are captured by value, since the hooks are called long after this function
        // has returned.
        hooks.ai.authenticatedUserID = [signedIn]() -> std::optional<QString> {
            return signedIn ? std::optional(QStringLiteral("u")) : std::nullopt;
        };
        hooks.ai.functionsBaseURL = [configured]() -> std::optional<QUrl> {
            return configured ? std::optional(QUrl(QStringLiteral("http://127.0.0.1:9/")))
                              : std::nullopt;
        };
        hooks.ai.canUseFramboltAIBackend = [=] { return signedIn && configured; };
        // The clean-up switches read and write the fixture's own options, so a test can set them
        // beforehand and check them after a click.
        hooks.cleanvoiceOptions = [this] { return options; };
        hooks.setCleanvoiceOptions = [this](const CleanvoiceEditOptions& next) {
            // The app's pairing of "Keep music" with "Remove background noise".
            options = next;
            if (next.keepMusic)
                options.removeBackgroundNoise = true;
            if (!next.removeBackgroundNoise)
                options.keepMusic = false;
        };
        view->controllers().audioCleanup().setHooks(hooks);
        CaptionGenerationHooks captions;
        // The captions get the same three answers as the clean-up, so both parts of a pane agree
        // on whether the backend is usable.
        captions.ai.canUseFramboltAIBackend = hooks.ai.canUseFramboltAIBackend;
        captions.ai.functionsBaseURL = hooks.ai.functionsBaseURL;
        captions.ai.authenticatedUserID = hooks.ai.authenticatedUserID;
        view->controllers().captionGeneration().setHooks(captions);
        // New hooks are not a change of the editor's state, so the panes are told to read
        // everything again.
        view->announceStateChanged();
    }

    QString video, sound;
    // Filled in SetUp and used for selecting clips and for finding them on the timeline.
    QUuid screenID, cameraID, audioID;
    // Owned here and released by hand in TearDown, where the order matters.
    std::unique_ptr<FramboltEditorView> view;
    std::unique_ptr<EditorWorkspace> workspace;
    // The hooks refer to this member through the fixture, so a value set before backend() is what
    // the switches first show.
    CleanvoiceEditOptions options;
};

// Selects one clip of each kind in turn. For screen and camera clips the audio controls are one
// tab among others, so the tab must be chosen after the clip; a sound clip shows its pane at once.
TEST_F(AudioPanesTest, ThreePanesAreReachedBySelectingClips)
{
    backend(true, true);
    view->selectTimelineClip(selection::Screen{screenID}, false);
    view->controllers().workspace().selectedScreenInspectorTabBinding().set(
        ScreenLayerInspectorTab::audio);
    AudioClipPane* pane = audioPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->objectName(), QStringLiteral("audioTab"));
    EXPECT_EQ(pane->captions().detailText(),
              QStringLiteral("Generate timed subtitle captions with Frambolt AI."));
    EXPECT_EQ(pane->captions().generateButton().text(), QStringLiteral("Generate Captions"));
    EXPECT_TRUE(pane->captions().generateButton().isEnabled());
    EXPECT_EQ(pane->cleanup().cleanButton().text(), QStringLiteral("Clean audio"));
    EXPECT_TRUE(pane->cleanup().cleanButton().isEnabled());
    EXPECT_EQ(pane->cleanup().statusCard().title(), QStringLiteral("Not cleaned"));
    // Puts one caption on the screen clip directly, without a run. The same pane pointer is used
    // afterwards, so the pane must update its texts in place.
    view->controllers().captionGeneration().replaceCaptionAnnotations(
        {captionAnnotation(0.5, 1, QStringLiteral("Hello"), {}, screenID)}, screenID, screenID);
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->captions().detailText(),
              QStringLiteral("1 caption segment generated for this layer."));
    EXPECT_EQ(pane->captions().generateButton().text(), QStringLiteral("Regenerate Captions"));
    EXPECT_TRUE(pane->captions().removeButton().isVisible());
    saveWidgetScreenshot(*panel().widget(), QStringLiteral("cleanup-screen-audio-tab"));

    view->selectTimelineClip(selection::Camera{cameraID}, false);
    view->controllers().inspectorBindings().selectCameraInspectorTab(
        CameraLayerInspectorTab::audio);
    // Looked up again, because the panel now shows the camera clip and the old pointer belongs to
    // the screen clip's pane.
    pane = audioPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->objectName(), QStringLiteral("audioTab"));
    saveWidgetScreenshot(*panel().widget(), QStringLiteral("cleanup-camera-audio-tab"));

    view->selectTimelineClip(selection::Audio{audioID}, false);
    pane = audioPane();
    ASSERT_NE(pane, nullptr);
    // The object name tells the two kinds apart: a sound clip has a pane of its own, not the
    // "audioTab" that screen and camera clips share.
    EXPECT_EQ(pane->objectName(), QStringLiteral("audioClipPane"));
    saveWidgetScreenshot(*panel().widget(), QStringLiteral("cleanup-audio-clip-pane"));
}

// Plays a drag with three moves and counts both undo steps and saves. The clip starts at 100 %, so
// the reset button is disabled until the drag has changed something.
TEST_F(AudioPanesTest, VolumeDragIsOneStepAndOneSave)
{
    backend(true, true);
    view->selectTimelineClip(selection::Audio{audioID}, false);
    AudioClipPane* pane = audioPane();
    ASSERT_NE(pane, nullptr);
    AudioVolumeRow& row = pane->volumeRow();
    EXPECT_FALSE(row.resetButton().isEnabled()); // at 100 %
    int saves = 0;
    // A copy of the save function, taken before it is replaced. A reference would make the wrapper
    // below call itself without end.
    auto save = view->timelineContext().services().saveProject;
    // Counts each save and then passes it on, so the project is still written as usual.
    view->timelineContext().services().saveProject = [&] {
        ++saves;
        save();
    };
    const std::size_t steps0 = view->undoHistory().undoEntries().size();
    QSlider& slider = row.slider();
    // Marks the slider as held, which makes the value changes below part of one drag and not three
    // separate edits.
    slider.setSliderDown(true);
    // The slider counts in tenths of a percent, so the last value, 400, reads as 40 %.
    for (int v : {900, 700, 400})
        slider.setValue(v);
    slider.setSliderDown(false);
    // Letting go with setSliderDown(false) already emits this signal in Qt. The repeated release
    // must add neither a step nor a save, as the two counts below show.
    emit slider.sliderReleased();
    EXPECT_EQ(view->undoHistory().undoEntries().size(), steps0 + 1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(row.percentText(), QStringLiteral("40%"));
    EXPECT_TRUE(row.resetButton().isEnabled());
    QTest::mouseClick(&row.resetButton(), Qt::LeftButton);
    EXPECT_EQ(row.percentText(), QStringLiteral("100%"));
    // The reset is an edit of its own: one step for the drag and one for the click.
    EXPECT_EQ(view->undoHistory().undoEntries().size(), steps0 + 2);
}

// Runs a table of task states past both buttons. Its four rows give four caption titles and four
// clean-up titles, and the ninth title appears once the clip has captions. Titles depend on the
// tasks alone, while a button also needs a usable backend to be enabled.
TEST_F(AudioPanesTest, TheNineButtonTitlesFollowTheRunsAndNeedTheBackend)
{
    view->selectTimelineClip(selection::Screen{screenID}, false);
    view->controllers().workspace().selectedScreenInspectorTabBinding().set(
        ScreenLayerInspectorTab::audio);
    // The id of no clip on the timeline, which is enough to mean "not the selected one".
    const QUuid other = QUuid::createUuid();
    // One row of the table: a function that fills both task states, and what the two buttons
    // should then say.
    struct Case {
        const char* name;
        std::function<void(CaptionTaskState&, AudioCleanupTaskState&)> tasks;
        QString captionTitle;
        bool captionEnabled; // with the backend usable
        QString cleanTitle;
        bool cleanEnabled;
    };
    // For the selected screen clip the rows stand for nothing running, its own run, its wait
    // behind another run, and another clip's run. Only in the second and third are the buttons
    // disabled, because the clip is already being handled.
    const Case cases[] = {
        {"idle", [](CaptionTaskState&, AudioCleanupTaskState&) {}, "Generate Captions", true,
         "Clean audio", true},
        {"this clip runs",
         [&](CaptionTaskState& t, AudioCleanupTaskState& u) {
             t.isGeneratingCaptions = true;
             t.captionGenerationTargetClipID = screenID;
             u.isCleaningAudio = true;
             u.audioCleaningTargetClipID = screenID;
         },
         "Generating Captions", false, "Cleaning audio", false},
        {"this clip waits",
         [&](CaptionTaskState& t, AudioCleanupTaskState& u) {
             t.isGeneratingCaptions = true;
             t.captionGenerationTargetClipID = other;
             t.pendingManualCaptionGenerationRequests = {{screenID, screenID}};
             u.isCleaningAudio = true;
             u.audioCleaningTargetClipID = other;
             u.pendingAudioCleanupClipIDs = {screenID};
         },
         "Queued Captions", false, "Queued Clean Audio", false},
        {"another clip runs",
         [&](CaptionTaskState& t, AudioCleanupTaskState& u) {
             t.isGeneratingCaptions = true;
             t.captionGenerationTargetClipID = other;
             u.isCleaningAudio = true;
             u.audioCleaningTargetClipID = other;
         },
         "Queue Generate Captions", true, "Queue Clean Audio", true},
    };
    // The task states are set straight on the editor's state, the way the runs leave them.
    auto check = [&](const Case& c, bool usable, const QString& captionTitle) {
        // Both states are emptied first, so a row never inherits a run or a queue from the row
        // before it.
        EditorViewState& state = arrangedState(*view);
        state.captionTasks = {};
        state.cleanupTasks = {};
        c.tasks(state.captionTasks, state.cleanupTasks);
        // Writing to the state directly tells nobody, so without this call the pane would keep its
        // old titles.
        view->announceStateChanged();
        AudioClipPane* pane = audioPane();
        // A fatal check inside a lambda leaves only the lambda, so the remaining rows still run.
        ASSERT_NE(pane, nullptr) << c.name;
        const QPushButton& generate = pane->captions().generateButton();
        const QPushButton& clean = pane->cleanup().cleanButton();
        EXPECT_EQ(generate.text(), captionTitle) << c.name;
        // With an unusable backend the button is disabled in each row, even where the table says
        // it could be pressed.
        EXPECT_EQ(generate.isEnabled(), c.captionEnabled && usable) << c.name << usable;
        EXPECT_EQ(clean.text(), c.cleanTitle) << c.name;
        EXPECT_EQ(clean.isEnabled(), c.cleanEnabled && usable) << c.name << usable;
    };
    for (const bool usable : {true, false}) {
        // An unusable backend here means signed out with the configuration in place.
        backend(usable, true);
        for (const Case& c : cases)
            check(c, usable, c.captionTitle);
    }
    // The fifth caption title: the clip has captions and nothing runs.
    view->controllers().captionGeneration().replaceCaptionAnnotations(
        {captionAnnotation(0.5, 1, QStringLiteral("Hello"), {}, screenID)}, screenID, screenID);
    for (const bool usable : {true, false}) {
        backend(usable, true);
        // The idle row once more, now with a caption on the clip. This is why the expected caption
        // title is passed in separately and not read from the row.
        check(cases[0], usable, QStringLiteral("Regenerate Captions"));
    }
    arrangedState(*view).captionTasks = {};
    arrangedState(*view).cleanupTasks = {};
    view->announceStateChanged();
}

// Mutes a clip of each kind through the switch in its pane, checks the timeline and then undoes
// it, so the next clip starts from an unmuted timeline.
TEST_F(AudioPanesTest, EachPanesMuteSwitchMutesItsClipAsOneStep)
{
    // How to bring a clip's pane up, and where on the timeline to find that clip again.
    struct Case {
        std::function<void()> select;
        QUuid clipID;
        TimelineTrackKind track;
    };
    const Case cases[] = {
        {[&] {
             view->selectTimelineClip(selection::Screen{screenID}, false);
             view->controllers().workspace().selectedScreenInspectorTabBinding().set(
                 ScreenLayerInspectorTab::audio);
         },
         screenID, TimelineTrackKind::screen},
        {[&] {
             view->selectTimelineClip(selection::Camera{cameraID}, false);
             view->controllers().inspectorBindings().selectCameraInspectorTab(
                 CameraLayerInspectorTab::audio);
         },
         cameraID, TimelineTrackKind::camera},
        {[&] { view->selectTimelineClip(selection::Audio{audioID}, false); }, audioID,
         TimelineTrackKind::audio},
    };
    // Reads the flag from the timeline and not from the switch, so a switch that only changes its
    // own look would fail. A missing track or clip counts as not muted.
    auto muted = [&](const Case& c) {
        const TimelineTrack* track = firstTrack(view->state().editorTimeline, c.track);
        const TimelineClip* clip = track ? findClip(track->clips, c.clipID) : nullptr;
        return clip && clip->isMuted;
    };
    for (const Case& c : cases) {
        c.select();
        AudioClipPane* pane = audioPane();
        ASSERT_NE(pane, nullptr) << int(c.track);
        QCheckBox& toggle = pane->muteRow().muteSwitch();
        EXPECT_FALSE(toggle.isChecked());
        // Counted after the selection, so the one step can only come from the switch.
        const std::size_t before = view->undoHistory().undoEntries().size();
        toggle.click();
        EXPECT_TRUE(muted(c)) << int(c.track);
        // The pane is looked up again instead of reusing the switch from before the click, as the
        // panel may have built a new one.
        EXPECT_TRUE(audioPane()->muteRow().muteSwitch().isChecked());
        EXPECT_EQ(view->undoHistory().undoEntries().size(), before + 1) << int(c.track);
        view->undo();
        QCoreApplication::processEvents();
        EXPECT_FALSE(muted(c)) << int(c.track);
        EXPECT_FALSE(audioPane()->muteRow().muteSwitch().isChecked()) << int(c.track);
    }
}

// Covers the pairing of two clean-up switches and the notes that explain a disabled button. The
// section is kept across the calls to backend(), so its notes must change in place.
TEST_F(AudioPanesTest, SwitchesPairAndGatesSayWhy)
{
    // Set before the pane is shown, so noise removal starts off and "Keep music" starts disabled.
    options.removeBackgroundNoise = false;
    backend(true, false); // the local default: no cloud project
    view->selectTimelineClip(selection::Screen{screenID}, false);
    view->controllers().workspace().selectedScreenInspectorTabBinding().set(
        ScreenLayerInspectorTab::audio);
    AudioClipPane* pane = audioPane();
    ASSERT_NE(pane, nullptr);
    CleanupSection& section = pane->cleanup();
    EXPECT_FALSE(section.cleanButton().isEnabled());
    // Signed in but not configured: the note names the missing cloud project and doesn't ask for a
    // sign-in.
    EXPECT_TRUE(section.backendNoteText().contains(QStringLiteral("cloud project")));
    EXPECT_FALSE(pane->captions().generateButton().isEnabled());
    EXPECT_TRUE(pane->captions().backendNoteText().startsWith(
        QStringLiteral("Frambolt AI captions are not configured for this build. It needs a cloud "
                       "project")));
    // "Keep music" waits for "Remove background noise".
    EXPECT_FALSE(section.option(3).isEnabled());
    // Option 2 is "Remove background noise" and option 3 is "Keep music". The switches can be used
    // even now, while the clean button itself is disabled for lack of a backend.
    section.option(2).click();
    EXPECT_TRUE(options.removeBackgroundNoise);
    EXPECT_TRUE(section.option(3).isEnabled());
    section.option(3).click();
    EXPECT_TRUE(options.keepMusic);
    section.option(2).click(); // noise off takes music with it
    EXPECT_FALSE(options.keepMusic);
    // The switch on screen must follow the option, though it was changed by a click on the other
    // switch.
    EXPECT_FALSE(section.option(3).isChecked());

    // The reverse case, configured but signed out: both notes now ask for a sign-in, each naming
    // its own feature.
    backend(false, true);
    EXPECT_EQ(section.backendNoteText(),
              QStringLiteral("Sign in to Frambolt to clean audio with Frambolt AI."));
    EXPECT_EQ(pane->captions().backendNoteText(),
              QStringLiteral("Sign in to Frambolt to generate captions with Frambolt AI."));
    // With both gates open no note may remain from the cases before.
    backend(true, true);
    EXPECT_TRUE(section.backendNoteText().isEmpty());
    EXPECT_TRUE(pane->captions().backendNoteText().isEmpty());
    // Returns to the signed-out state only so that the picture shows the notes.
    backend(false, true);
    saveWidgetScreenshot(*panel().widget(), QStringLiteral("cleanup-signed-out"));
}

} // namespace
} // namespace frambolt
