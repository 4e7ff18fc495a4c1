/*
 * Builds editor views over a small in-memory session and checks what they take from it, what they
 * keep in settings and what they write to the project file. Edits go in through commitLook or
 * commitTimeline, change the timeline state, add an undo entry and queue a background save. The
 * file is therefore read back only after waitForPendingWrites or after the view is destroyed. The
 * fixture supplies the settings store, the clock and the projects folder, all under a temporary
 * home except the clock, which is a plain number the tests advance by hand.
 */
#include "editor/shell/frambolt_editor_view.h"

#include "capture/capture_options.h"
#include "core/atomic_file.h"
#include "editor/support/editor_test_support.h"
#include "project/zel_project_service.h"
#include "editor/support/timeline_editing_test_support.h"
#include "support/temp_home.h"
#include "editor/export/export_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>
#include "editor/assistant/assistant_conversation.h"

namespace frambolt {
namespace {

// Makes a session of 8 seconds with one screen clip covering it all and an empty audio track.
// Track and project IDs are new on each call, so a test that compares IDs must keep the session it
// passed to the view. The first track is the screen track, which is why the tests reach the clip
// through tracks[0].clips[0].
EditorSession sessionWithScreenAndAudio()
{
    EditorSession session;
    session.id = QUuid::createUuid();
    session.projectID = QUuid::createUuid();
    session.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/Demo take.mov"));
    session.timelineDuration = 8;
    session.timeline = TimelineProject::empty(QStringLiteral("Demo"));
    session.timeline.tracks.clear();
    TimelineTrack screen;
    screen.id = QUuid::createUuid();
    screen.kind = TimelineTrackKind::screen;
    screen.clips.push_back(test::screenClip(0, 8));
    TimelineTrack audio;
    audio.id = QUuid::createUuid();
    audio.kind = TimelineTrackKind::audio;
    session.timeline.tracks = {screen, audio};
    return session;
}

class FramboltEditorViewTest : public test::TempHomeTest {
protected:
    QString settingsPath() const { return home.filePath(QStringLiteral("editor.ini")); }
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    // The view reads this through a lambda each time it asks for the time, so raising it also
    // moves the clock of a view that already exists.
    double now = 1000;
    QString projectsDir = home.filePath(QStringLiteral("Projects"));

    // Both lambdas capture the fixture, so a view must not outlive it; the tests keep their views
    // as locals.
    FramboltEditorView::Options options()
    {
        FramboltEditorView::Options o;
        o.clock = [this] { return now; };
        o.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            // The folder is created when the view asks for it; mkpath also succeeds if the folder
            // already exists.
            QDir().mkpath(projectsDir);
            return QUrl::fromLocalFile(projectsDir);
        };
        return o;
    }
};

// The two tracks of the session stay first, with their IDs and order unchanged, and the missing
// camera, overlay and caption kinds are appended, giving five.
TEST_F(FramboltEditorViewTest, ConstructionTakesTheSessionAndNormalisesTheTimeline)
{
    const EditorSession session = sessionWithScreenAndAudio();
    FramboltEditorView view(session, settings, options());
    const auto& tracks = view.state().editorTimeline.tracks;
    ASSERT_EQ(tracks.size(), 5u);
    EXPECT_EQ(tracks[0].id, session.timeline.tracks[0].id);
    EXPECT_EQ(tracks[1].id, session.timeline.tracks[1].id);
    EXPECT_EQ(tracks[2].kind, TimelineTrackKind::camera);
    EXPECT_EQ(tracks[3].kind, TimelineTrackKind::overlay);
    EXPECT_EQ(tracks[4].kind, TimelineTrackKind::caption);
    EXPECT_TRUE(tracks[2].clips.empty());

    EXPECT_EQ(view.state().currentProjectID, session.projectID);
    EXPECT_EQ(view.state().currentProjectBaselineDuration, 8);
    EXPECT_EQ(view.state().currentProjectBaselineEditorState, std::nullopt);
    EXPECT_EQ(view.publishForm().contentPrompt, kDefaultProjectPublishContentPrompt);
    EXPECT_TRUE(view.publishForm().title.isEmpty());
    EXPECT_EQ(view.state().exportProgress.lastExportedVideoURL, std::nullopt);
    EXPECT_EQ(view.controllers().assistant().previousResponseID(), std::nullopt);
    // Construction alone gives the document no file; in the tests below it gets one from
    // openProjectFileOnAppear or from the first edit.
    EXPECT_EQ(view.document().projectFileURL(), std::nullopt);
}

// Restored values land in three different places: the keyword list is joined with ", " into the
// form's text, the attached video becomes the last exported one, and the chat's response ID goes
// to the assistant controller.
TEST_F(FramboltEditorViewTest, ConstructionRestoresPublishAndAssistantState)
{
    EditorSession session = sessionWithScreenAndAudio();
    ZelProjectPublishState publish;
    publish.keywords = {QStringLiteral("screen"), QStringLiteral("editor")};
    publish.attachedVideoURL = QUrl::fromLocalFile(QStringLiteral("/tmp/out.mp4"));
    session.restoredProjectPublish = publish;
    ZelProjectChatTranscript chat;
    chat.lastResponseID = QStringLiteral("resp_1");
    session.restoredProjectChat = chat;

    FramboltEditorView view(session, settings, options());
    EXPECT_EQ(view.publishForm().keywordsText, QStringLiteral("screen, editor"));
    EXPECT_EQ(view.state().exportProgress.lastExportedVideoURL, publish.attachedVideoURL);
    EXPECT_EQ(view.controllers().assistant().previousResponseID(), QStringLiteral("resp_1"));
}

TEST_F(FramboltEditorViewTest, ExportProgressText)
{
    FramboltEditorView view(sessionWithScreenAndAudio(), settings, options());
    // The fraction is clamped to 0 through 1 and rounded to a whole percent: 0.456 is 45.6 and
    // gives 46, while 0.005 is 0.5 and rounds up to 1. NaN needs its own case because it compares
    // false with both bounds, so an ordinary clamp would let it through.
    const std::pair<double, const char*> cases[] = {
        {0.456, "46%"}, {0.005, "1%"}, {1.7, "100%"}, {-0.2, "0%"}, {std::nan(""), "0%"}};
    for (const auto& [progress, text] : cases) {
        view.controllers().exports().setExportProgress(progress);
        EXPECT_EQ(view.controllers().exports().exportProgressPercentText(),
                  QString::fromLatin1(text))
            << progress;
    }
}

// Both views are given the same QSettings object, so a choice made through one must be readable
// through the other without rebuilding it.
TEST_F(FramboltEditorViewTest, StoredSettingsDefaultAndAreSharedBetweenWindows)
{
    FramboltEditorView first(sessionWithScreenAndAudio(), settings, options());
    FramboltEditorView second(sessionWithScreenAndAudio(), settings, options());
    EditorSettings& s = first.settings();
    EXPECT_EQ(s.exportFPS(), EditorExportFPS::fps60);
    EXPECT_EQ(s.exportResolution(), EditorExportResolution::p4k);
    EXPECT_EQ(s.exportVideoQuality(), EditorExportQuality::high);
    EXPECT_EQ(s.exportVideoFormat(), VideoExportFormat::mp4);
    EXPECT_EQ(s.exportImageFormat(), ImageExportFormat::png);
    EXPECT_EQ(s.exportImagePixelDensity(), EditorImagePixelDensity::x2);
    EXPECT_EQ(s.exportTarget(), EditorExportTarget::image);
    EXPECT_EQ(s.selectedScreenInspectorTabRawValue(), QStringLiteral("Layout"));
    EXPECT_EQ(s.preview().editorPreviewQualityRawValue(), QStringLiteral("balanced"));
    EXPECT_TRUE(s.preview().editorPreviewBackgroundBlurEnabled());
    EXPECT_FALSE(s.isLeftSidebarExpanded());

    // These values bypass the setters, as a hand-edited settings file would. A rate of 25 reads
    // back as the default 60 and "ultra" as "balanced", so an unknown stored value does not reach
    // the editor.
    settings.setValue(QStringLiteral("frambolt.editor.export.fps"), 25);
    settings.setValue(QStringLiteral("frambolt.editor.export.resolution"), QStringLiteral("4k"));
    settings.setValue(QStringLiteral("frambolt.editor.previewQuality"), QStringLiteral("ultra"));
    EXPECT_EQ(s.exportFPS(), EditorExportFPS::fps60);
    EXPECT_EQ(s.exportResolution(), EditorExportResolution::p4k);
    EXPECT_EQ(s.preview().editorPreviewQualityRawValue(), QStringLiteral("balanced"));

    s.setExportTarget(EditorExportTarget::video);
    s.setExportFPS(EditorExportFPS::fps30);
    s.setLeftSidebarExpanded(true);
    EXPECT_EQ(second.settings().exportTarget(), EditorExportTarget::video);
    EXPECT_EQ(second.settings().exportFPS(), EditorExportFPS::fps30);
    EXPECT_TRUE(second.settings().isLeftSidebarExpanded());
    // The stored text is checked as well as the getter, because changing the key or this spelling
    // would lose choices users have already saved.
    EXPECT_EQ(settings.value(QStringLiteral("frambolt.editor.export.target")).toString(),
              QStringLiteral("Video"));
}

TEST_F(FramboltEditorViewTest, EditOfTheLookIsWrittenBackUndoneAndSaved)
{
    FramboltEditorView view(sessionWithScreenAndAudio(), settings, options());
    // A copy, not a reference, so it stays valid while the calls below change the timeline.
    const TimelineClip segment = view.state().editorTimeline.tracks[0].clips[0];
    view.segmentState().applyEditorState(test::minimalEditorState(), true, true, segment);
    QCoreApplication::processEvents(); // the apply settles
    EXPECT_TRUE(view.undoHistory().undoEntries().empty());
    EXPECT_EQ(view.document().projectFileURL(), std::nullopt); // an apply saves nothing

    now += 1;
    // The callback changes the look in place; commitLook then writes it back to the clip, records
    // one undo entry and saves.
    view.commitLook([](EditorLookEdit& edit) { edit.look().paddingAmount = 64; });

    ASSERT_EQ(view.undoHistory().undoEntries().size(), 1u);
    const auto& stored = view.state().editorTimeline.tracks[0].clips[0].editorState;
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->paddingAmount, 64);
    ASSERT_TRUE(view.document().projectFileURL());
    const QString path = view.document().projectFileURL()->toLocalFile();
    // The name is "edit-" plus the source file's base name: "Demo take.mov" gives "edit-Demo
    // take.zel". The timeline's own name, "Demo", plays no part.
    EXPECT_EQ(path, QDir(projectsDir).filePath(QStringLiteral("edit-Demo take.zel")));

    view.waitForPendingWrites();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto decoded = ZelProjectService().decodeProject(file.readAll());
    ASSERT_TRUE(decoded);
    // The file holds the look twice, once for the project and once in the clip, and an edit must
    // update both.
    EXPECT_EQ(decoded->editorState.paddingAmount, 64);
    EXPECT_EQ(decoded->timeline->tracks[0].clips[0].editorState->paddingAmount, 64);
}

TEST_F(FramboltEditorViewTest, AnEditKeepsAnnotationsThisBuildCannotRead)
{
    FramboltEditorView view(sessionWithScreenAndAudio(), settings, options());
    const TimelineClip segment = view.state().editorTimeline.tracks[0].clips[0];
    ZelEditorState look = test::minimalEditorState();
    ZelAnnotation readable = serializeAnnotation(test::textAnnotation(1, 2));
    ZelAnnotation unknown = serializeAnnotation(test::textAnnotation(3, 1));
    // The tool is kept as raw text, so a record with a name the editor does not know can still be
    // carried along. The view then lists one annotation while the clip's look holds two.
    unknown.toolRawValue = QStringLiteral("hologram");
    look.annotations = {readable, unknown};
    view.segmentState().applyEditorState(look, true, true, segment);
    QCoreApplication::processEvents(); // the apply settles
    ASSERT_EQ(view.state().annotations.size(), 1u);

    // Deleting the one annotation the editor shows leaves the other record in the file.
    now += 1;
    // Clearing empties just the list the editor shows, so the write-back has to merge the
    // unreadable record in again instead of replacing the stored list.
    view.commitLook([](EditorLookEdit& edit) { edit.annotations().clear(); });

    const auto& stored = view.state().editorTimeline.tracks[0].clips[0].editorState;
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->annotations.size(), 1u);
    EXPECT_EQ(stored->annotations[0], unknown);
}

// Reads and decodes a project from disk. The checks are EXPECT because gtest's ASSERT macros
// return void and cannot be used in a function with a result; on failure the test is marked failed
// and an empty project is returned. Make sure pending writes are finished before calling it.
ZelProjectFile savedProject(const QString& path)
{
    auto bytes = readWholeFile(path);
    EXPECT_TRUE(bytes) << path.toStdString();
    auto project = ZelProjectService().decodeProject(bytes.value_or(QByteArray()));
    EXPECT_TRUE(project);
    return project.value_or(ZelProjectFile{});
}

TEST_F(FramboltEditorViewTest, ATimelineCommitIsUndoneAndRedoneAndEachStepIsSaved)
{
    FramboltEditorView view(sessionWithScreenAndAudio(), settings, options());
    // Gives the document its file before any edit, so the starting state is on disk and can be
    // compared with the state after undo.
    view.openProjectFileOnAppear();
    ASSERT_TRUE(view.document().projectFileURL());
    const QString path = view.document().projectFileURL()->toLocalFile();
    // Each step's save is written in the background; wait for it, then read the file.
    const auto savedScreenStarts = [&] {
        view.waitForPendingWrites();
        std::vector<double> starts;
        const ZelProjectFile project = savedProject(path);
        // A project without a timeline yields an empty list, which fails the comparison instead of
        // dereferencing nothing.
        if (project.timeline)
            for (const TimelineClip& clip : project.timeline->tracks[0].clips)
                starts.push_back(clip.startTime);
        return starts;
    };
    ASSERT_EQ(savedScreenStarts(), std::vector<double>{0});

    // The preview's first synchronisation makes the segment under the playhead the owner of
    // the look, as when the window opens.
    view.setPlaybackTime(0, true);
    // A split of the segment at 3 s, committed as one new timeline.
    TimelineProject split = view.state().editorTimeline;
    // The clip from 0 to 8 becomes 0 to 3 and 3 to 8. The right half starts as a copy, so it keeps
    // the other properties, but it needs its own ID to be told apart from the left half. Being a
    // copy, it is also unaffected when push_back reallocates the clips.
    TimelineClip right = split.tracks[0].clips[0];
    right.id = QUuid::createUuid();
    right.startTime = 3;
    right.duration = 5;
    split.tracks[0].clips[0].duration = 3;
    split.tracks[0].clips.push_back(right);
    view.commitTimeline(split);
    // This has to come before savedScreenStarts, which waits until the queue is empty.
    EXPECT_TRUE(view.document().hasPendingWrites()) << "the commit leaves the write queued";
    EXPECT_EQ(savedScreenStarts(), (std::vector<double>{0, 3}));
    EXPECT_TRUE(view.undoHistory().canUndo());

    view.undo();
    EXPECT_EQ(view.state().editorTimeline.tracks[0].clips.size(), 1u);
    EXPECT_EQ(savedScreenStarts(), std::vector<double>{0});
    EXPECT_TRUE(view.undoHistory().canRedo());

    view.redo();
    // The whole timeline is compared with the committed one, so redo must bring back the same
    // split and not merely two clips.
    EXPECT_EQ(view.state().editorTimeline, split);
    EXPECT_EQ(savedScreenStarts(), (std::vector<double>{0, 3}));
    EXPECT_FALSE(view.undoHistory().canRedo());
    EXPECT_TRUE(view.document().saveStatus().saved);
}

// The inner block matters: the view is destroyed at its end with no explicit wait, so the file
// read afterwards shows whether destruction finishes the last save. The path is declared outside
// because it is needed once the view is gone.
TEST_F(FramboltEditorViewTest, EveryEditIsAnUndoStepAndClosingWaitsForTheLastWrite)
{
    QString path;
    {
        FramboltEditorView view(sessionWithScreenAndAudio(), settings, options());
        view.openProjectFileOnAppear();
        path = view.document().projectFileURL()->toLocalFile();
        const TimelineClip segment = view.state().editorTimeline.tracks[0].clips[0];
        view.segmentState().applyEditorState(test::minimalEditorState(), true, true, segment);
        QCoreApplication::processEvents(); // the apply settles
        // Thirty edits of the same property, one clock step apart, must give thirty entries,
        // neither merged nor dropped. The apply above adds none, and the last edit leaves padding
        // 30, the value expected on disk.
        for (int padding = 1; padding <= 30; ++padding) {
            now += 1;
            view.commitLook(
                [padding](EditorLookEdit& edit) { edit.look().paddingAmount = padding; });
        }
        EXPECT_EQ(view.undoHistory().undoEntries().size(), 30u);
    }
    const ZelProjectFile saved = savedProject(path);
    EXPECT_EQ(saved.editorState.paddingAmount, 30);
    EXPECT_EQ(saved.timeline->tracks[0].clips[0].editorState->paddingAmount, 30);
}

// Undoing a look edit is saved as the edit was: the file never keeps a look the editor left.
TEST_F(FramboltEditorViewTest, ALookEditIsUndoneAndRedoneAndEachStepIsSaved)
{
    FramboltEditorView view(sessionWithScreenAndAudio(), settings, options());
    view.openProjectFileOnAppear();
    view.startEditorOnAppear({}); // the change observers watch, as in the window
    const QString path = view.document().projectFileURL()->toLocalFile();
    const TimelineClip segment = view.state().editorTimeline.tracks[0].clips[0];
    view.segmentState().applyEditorState(test::minimalEditorState(), true, true, segment);
    QCoreApplication::processEvents(); // the apply settles
    // Besides returning the clip's padding, this checks at each step that the project's copy of
    // the look agrees with it, so an undo that saved just one of the two would fail here.
    const auto savedPadding = [&] {
        view.waitForPendingWrites();
        const ZelProjectFile saved = savedProject(path);
        EXPECT_EQ(saved.editorState.paddingAmount,
                  saved.timeline->tracks[0].clips[0].editorState->paddingAmount);
        return saved.timeline->tracks[0].clips[0].editorState->paddingAmount;
    };
    // Read after the apply has settled, so the undo target is the look the editor really holds and
    // not a number repeated from the helper.
    const double before = view.segmentState().currentEditorState().paddingAmount;
    now += 1;
    view.commitLook([](EditorLookEdit& edit) { edit.look().paddingAmount = 42; });
    EXPECT_EQ(savedPadding(), 42);

    view.undo();
    // Undo is checked in the live look and then in the file, since the editor could be right while
    // the file still held 42.
    EXPECT_EQ(view.segmentState().currentEditorState().paddingAmount, before);
    EXPECT_EQ(savedPadding(), before);
    view.redo();
    EXPECT_EQ(savedPadding(), 42);
}

} // namespace
} // namespace frambolt
