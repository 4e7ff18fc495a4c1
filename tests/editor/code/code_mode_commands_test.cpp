/*
 * Checks the code window's commands, which show the project as JSON text and turn edited text back
 * into the project. The fixture opens an editor over a generated 2 s movie with one clip named
 * Intro and gives it a project file in a temporary home. Tests put a draft in the text store, run
 * a command and compare the text, the status message and the revision, and for apply also the
 * timeline, the file on disk and the stored versions. The last test covers two bindings of the
 * workspace controller instead.
 */
#include "editor/shell/frambolt_editor_view.h"

#include "core/atomic_file.h"
#include "editor/support/editor_test_support.h"
#include "project/project_version_store.h"
#include "project/zel_project_service.h"
#include "project/zel_project_validator.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "editor/code/code_mode_controller.h"
#include "editor/versions/versions_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace frambolt {
namespace {

// An editor over a recording made with ffmpeg, its project saved in a temporary home.
class CodeModeCommandsTest : public test::TempHomeTest {
protected:
    // The session is complete before the editor is built from it. The look is applied and queued
    // events are delivered before the project file is opened and the editor started, so tests
    // begin with a settled project.
    void SetUp() override
    {
        const QString movie = home.filePath(QStringLiteral("Code take.mp4"));
        ASSERT_TRUE(test::generateVideo(movie, {.seconds = 2}));
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = QUrl::fromLocalFile(movie);
        session.timelineDuration = 2;
        session.timeline = TimelineProject::empty(QStringLiteral("Code take"));
        TimelineClip clip = test::screenClip(0, 2);
        clip.name = QStringLiteral("Intro");
        clip.sourceURL = session.sourceURL;
        session.timeline.tracks[0].clips.push_back(clip);
        FramboltEditorView::Options o;
        o.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            QDir().mkpath(home.filePath(QStringLiteral("Projects")));
            return QUrl::fromLocalFile(home.filePath(QStringLiteral("Projects")));
        };
        editor = std::make_unique<FramboltEditorView>(session, settings, o);
        editor->segmentState().applyEditorState(test::minimalEditorState(), true, true, clip);
        QCoreApplication::processEvents();
        editor->openProjectFileOnAppear();
        editor->startEditorOnAppear({});
    }

    // Returns a reference to the live text, which changes as commands run. Tests that need an
    // earlier text copy it into a QString first.
    const QString& text() { return editor->controllers().codeMode().codeModeEditorStore().text; }
    const CodeModeState& codeMode() { return editor->state().codeMode; }
    QString status() { return codeMode().codeModeStatusMessage.value_or(QStringLiteral("<none>")); }

    // Only fills in the two fields; a replace command must follow to change the text.
    void search(const QString& query, const QString& replacement)
    {
        editor->controllers().codeMode().setCodeModeSearchQuery(query);
        editor->controllers().codeMode().setCodeModeReplaceText(replacement);
    }

    // Declared ahead of editor, so it is destroyed after the editor that was given it.
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    std::unique_ptr<FramboltEditorView> editor;
};

TEST_F(CodeModeCommandsTest, OpeningTheWindowLoadsTheProjectAsItsFileWouldHoldIt)
{
    // This draft is thrown away by opening the window, which loads the project afresh and raises
    // the revision.
    editor->controllers().codeMode().setCodeModeDraft(QStringLiteral("unapplied edits"));
    const int revision = codeMode().codeModeEditorRevision;
    editor->controllers().workspace().setCodeModeWindowPresented(true);
    EXPECT_EQ(status(), "Loaded");
    EXPECT_FALSE(codeMode().codeModeStatusIsError);
    EXPECT_GT(codeMode().codeModeEditorRevision, revision);
    const auto encoded = ZelProjectService().encodedData(editor->currentProjectSnapshot(true));
    ASSERT_TRUE(encoded);
    EXPECT_EQ(text(), QString::fromUtf8(*encoded));

    // Both fields are marked focused so that closing the window has to clear two flags, not just
    // the one set last.
    editor->controllers().workspace().focus().setCodeModeFieldFocused(
        WorkspaceFocus::CodeModeField::editor, true);
    editor->controllers().workspace().focus().setCodeModeFieldFocused(
        WorkspaceFocus::CodeModeField::searchField, true);
    editor->controllers().workspace().setCodeModeWindowPresented(false);
    EXPECT_FALSE(editor->controllers().workspace().state().isCodeEditorFocused);
    EXPECT_FALSE(editor->controllers().workspace().state().isCodeModeSearchFieldFocused);
    EXPECT_EQ(text(), QString::fromUtf8(*encoded)); // the text stays with the editor
}

TEST_F(CodeModeCommandsTest, SearchAndReplaceReportWhatTheyDid)
{
    editor->controllers().codeMode().refreshCodeModeDraftFromProject();
    const QString project = text();
    struct Case {
        const char* name;
        QString draft, query, replacement;
        bool all;
        QString expectedText; // empty: unchanged
        const char* expectedStatus;
        bool isError;
    };
    // The project text spells the name Intro, so "INTRO" and "intro" find nothing: matching is
    // case-sensitive. Queries are plain text: .*( is taken out of x.*(y) and leaves xy), and a
    // query of two spaces skips the single space between b and c.
    const std::vector<Case> cases = {
        {"empty query", project, "", "x", false, "", "Search is empty", true},
        {"empty query, All", project, "", "x", true, "", "Search is empty", true},
        {"case differs", project, "\"INTRO\"", "x", false, "", "No match", true},
        {"case differs, All", project, "\"intro\"", "x", true, "", "No match", true},
        {"first only", "a-b-a-c-a", "a", "aa", false, "aa-b-a-c-a", "Replaced 1", false},
        {"three, All", "a-b-a-c-a", "a", "A", true, "A-b-A-c-A", "Replaced 3", false},
        {"one, All", "a-b", "b", "c", true, "a-c", "Replaced 1", false},
        {"deletes", "a-b-a", "-", "", true, "aba", "Replaced 2", false},
        {"spaces literally", "a  b c  d", "  ", "_", true, "a_b c_d", "Replaced 2", false},
        {"pattern characters", "x.*(y)", ".*(", "", false, "xy)", "Replaced 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->controllers().codeMode().setCodeModeDraft(c.draft);
        search(c.query, c.replacement);
        if (c.all)
            editor->controllers().codeMode().replaceAllInCodeMode();
        else
            editor->controllers().codeMode().replaceNextInCodeMode();
        EXPECT_EQ(text(), c.expectedText.isEmpty() ? c.draft : c.expectedText);
        EXPECT_EQ(status(), c.expectedStatus);
        EXPECT_EQ(codeMode().codeModeStatusIsError, c.isError);
    }

    // Each press starts again from the beginning: the text grows by one letter per press.
    editor->controllers().codeMode().setCodeModeDraft(QStringLiteral("a-b-a"));
    search(QStringLiteral("a"), QStringLiteral("aa"));
    const int revision = codeMode().codeModeEditorRevision;
    // The text a-b-a becomes aa-b-a and then aaa-b-a, since the second press finds the first
    // letter again instead of moving on to the last one. Each press adds one to the revision.
    editor->controllers().codeMode().replaceNextInCodeMode();
    editor->controllers().codeMode().replaceNextInCodeMode();
    EXPECT_EQ(text(), "aaa-b-a");
    EXPECT_EQ(codeMode().codeModeEditorRevision, revision + 2);
}

TEST_F(CodeModeCommandsTest, ValidateAndFormatCheckTheTextAgainstThisProject)
{
    editor->controllers().codeMode().refreshCodeModeDraftFromProject();
    const QString pretty = text();
    auto project = ZelProjectService().decodeProject(pretty.toUtf8());
    ASSERT_TRUE(project);

    // Valid as it stands.
    EXPECT_TRUE(editor->controllers().codeMode().validateCodeModeDraft(true));
    EXPECT_EQ(status(), "Valid JSON");

    // Compact JSON becomes the file's pretty, sorted form.
    editor->controllers().codeMode().setCodeModeDraft(
        QString::fromUtf8(QJsonDocument::fromJson(pretty.toUtf8()).toJson(QJsonDocument::Compact)));
    // Makes sure the compact text differs, or the comparison after formatting would prove nothing.
    ASSERT_NE(text(), pretty);
    editor->controllers().codeMode().formatCodeModeDraft();
    EXPECT_EQ(text(), pretty);
    EXPECT_EQ(status(), "Formatted");

    // Invalid text: Format changes neither the text nor the status.
    editor->controllers().codeMode().setCodeModeDraft(QStringLiteral("{ \"version\": "));
    editor->controllers().codeMode().formatCodeModeDraft();
    EXPECT_EQ(text(), "{ \"version\": ");
    // This is still the message of the earlier, successful call.
    EXPECT_EQ(status(), "Formatted");
    EXPECT_FALSE(editor->controllers().codeMode().validateCodeModeDraft(true));
    EXPECT_EQ(status(),
              QStringLiteral("Invalid: ") + description(ZelProjectServiceError::invalidFile));
    EXPECT_TRUE(codeMode().codeModeStatusIsError);

    // Another source file: the validator's mismatch sentence; Apply then changes nothing.
    ZelProjectFile other = *project;
    // The JSON stays well formed and only the source file differs, so the check that fails is the
    // one against the project open here, not the syntax.
    other.sourceURL = QUrl::fromLocalFile(home.filePath(QStringLiteral("Other.mp4")));
    editor->controllers().codeMode().setCodeModeDraft(
        QString::fromUtf8(*ZelProjectService().encodedData(other)));
    const QString mismatch =
        ZelProjectValidator::validate(other, editor->state().currentProjectSourceURL)
            .error()
            .description();
    EXPECT_FALSE(editor->controllers().codeMode().validateCodeModeDraft(true));
    EXPECT_EQ(status(), QStringLiteral("Invalid: ") + mismatch);
    const QByteArray fileBefore =
        *readWholeFile(editor->document().projectFileURL()->toLocalFile());
    const TimelineProject timelineBefore = editor->state().editorTimeline;
    editor->controllers().codeMode().applyCodeModeDraft();
    // Waits so that a write started by apply would have reached the file by the time its bytes are
    // compared.
    editor->waitForPendingWrites();
    EXPECT_EQ(status(), QStringLiteral("Invalid: ") + mismatch);
    EXPECT_EQ(editor->state().editorTimeline, timelineBefore);
    EXPECT_EQ(*readWholeFile(editor->document().projectFileURL()->toLocalFile()), fileBefore);
}

TEST_F(CodeModeCommandsTest, ApplyShowsAndSavesTheEditedProjectAndKeepsThePreviousAsAVersion)
{
    editor->controllers().codeMode().refreshCodeModeDraftFromProject();
    const ZelProjectFile before = editor->currentProjectSnapshot(true);
    // The hash marks the project as it was before the edit; finding it in the version list
    // afterwards shows that the old state was kept.
    const QString beforeHash = *ProjectVersionService().contentHash(before);
    search(QStringLiteral("\"name\": \"Intro\""), QString());
    ASSERT_TRUE(text().contains(QStringLiteral("\"name\": \"Intro\"")));
    // The key is part of the query, so the word Intro under another key would not be touched. The
    // status checked below confirms that one place matched.
    search(QStringLiteral("\"name\": \"Intro\""), QStringLiteral("\"name\": \"Opening\""));
    editor->controllers().codeMode().replaceAllInCodeMode();
    ASSERT_EQ(status(), "Replaced 1");
    // Read after the replacement, which raises the revision itself, so a later rise comes from
    // apply.
    const int revision = codeMode().codeModeEditorRevision;

    editor->controllers().codeMode().applyCodeModeDraft();
    editor->waitForPendingWrites();
    EXPECT_EQ(status(), "Applied");
    EXPECT_FALSE(codeMode().codeModeStatusIsError);
    EXPECT_EQ(editor->state().editorTimeline.tracks[0].clips[0].name, "Opening");
    EXPECT_GT(codeMode().codeModeEditorRevision, revision); // refreshed from the applied project
    // The text is compared with the new snapshot rather than the edited draft, since apply encodes
    // the project again.
    EXPECT_EQ(text(), QString::fromUtf8(
                          *ZelProjectService().encodedData(editor->currentProjectSnapshot(true))));
    const auto saved = ZelProjectService().decodeProject(
        *readWholeFile(editor->document().projectFileURL()->toLocalFile()));
    ASSERT_TRUE(saved && saved->timeline);
    EXPECT_EQ(saved->timeline->tracks[0].clips[0].name, "Opening");
    const auto versions = ProjectVersionService().listVersions(
        before.projectID, editor->controllers().versions().versionHistory().preferredTitle());
    ASSERT_TRUE(versions);
    EXPECT_TRUE(
        std::ranges::any_of(*versions, [&](const auto& v) { return v.contentHash == beforeHash; }));
}

TEST_F(CodeModeCommandsTest, ApplyChangesNothingWhenThePreviousProjectCannotBeKept)
{
    editor->controllers().codeMode().refreshCodeModeDraftFromProject();
    // A state no version holds yet, so applying must write one first.
    editor->commitLook([](EditorLookEdit& edit) { edit.look().paddingAmount = 61; });
    editor->waitForPendingWrites();
    const QString folder =
        ProjectVersionService()
            .versionsDirectory(editor->state().currentProjectID,
                               editor->controllers().versions().versionHistory().preferredTitle())
            ->toLocalFile();
    // A plain file takes the place of the versions folder, so no version can be written in it. The
    // parent folder is made first because the file could not be created without it.
    QDir(folder).removeRecursively();
    QDir().mkpath(QFileInfo(folder).path());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    search(QStringLiteral("\"Intro\""), QStringLiteral("\"Opening\""));
    editor->controllers().codeMode().replaceAllInCodeMode();
    const QString edited = text();
    // Storing the old project comes before the change, so its failure stops apply: the clip keeps
    // the name Intro, and the edited text stays in the window for another try.
    editor->controllers().codeMode().applyCodeModeDraft();
    EXPECT_TRUE(
        status().startsWith("The current project could not be stored in version history: "));
    EXPECT_TRUE(codeMode().codeModeStatusIsError);
    EXPECT_EQ(editor->state().editorTimeline.tracks[0].clips[0].name, "Intro");
    EXPECT_EQ(text(), edited);
}

TEST_F(CodeModeCommandsTest, PublishSavesRefreshTheTextOnlyWhileTheWindowIsClosed)
{
    editor->controllers().codeMode().setCodeModeDraft(QStringLiteral("stale"));
    // With the window closed, this save replaces the draft with the project's JSON, which starts
    // with a brace. Once the window is open the same call leaves the text alone, so typing is not
    // lost.
    editor->controllers().codeMode().persistProjectPublishState();
    EXPECT_TRUE(text().startsWith(QStringLiteral("{")));
    editor->controllers().workspace().setCodeModeWindowPresented(true);
    editor->controllers().codeMode().setCodeModeDraft(QStringLiteral("being edited"));
    editor->controllers().codeMode().persistProjectPublishState();
    EXPECT_EQ(text(), "being edited");
}

TEST_F(CodeModeCommandsTest, ScrubberAndInspectorTabBindingsClampAndStore)
{
    double duration = 10;
    // The callback reads the local duration at each call, so the loop can change the length under
    // an existing binding.
    editor->controllers().workspace().setMediaGalleryPreviewResolvedDuration(
        [&] { return duration; });
    auto scrubber = editor->controllers().workspace().mediaGalleryPreviewScrubberBinding();
    struct Case {
        double value, duration, read;
    };
    // Values are clamped between 0 and the duration: 12 of 10 reads 10, and -0.3 reads 0. A
    // duration of 0 or -1 leaves only 0, and NaN, which std::clamp would let through, also reads
    // 0.
    for (const Case& c : std::vector<Case>{{12, 10, 10},
                                           {-0.3, 10, 0},
                                           {4, 0, 0},
                                           {7.5, 5, 5},
                                           {-2, 5, 0},
                                           {std::nan(""), 5, 0},
                                           {3, -1, 0}}) {
        // The duration is set ahead of the value because set() clamps against it; both stored
        // times then hold the clamped result.
        duration = c.duration;
        scrubber.set(c.value);
        EXPECT_DOUBLE_EQ(scrubber.get(), c.read) << c.value << " of " << c.duration;
        EXPECT_DOUBLE_EQ(editor->controllers()
                             .workspace()
                             .mediaGalleryPreviewTransport()
                             .mediaGalleryPreviewScrubTime,
                         c.read);
        EXPECT_DOUBLE_EQ(editor->controllers()
                             .workspace()
                             .mediaGalleryPreviewTransport()
                             .mediaGalleryPreviewCurrentTime,
                         c.read);
    }
    // The position read follows the scrub time only during a drag.
    MediaGalleryPreviewTransportState transport{.mediaGalleryPreviewCurrentTime = -0.3,
                                                .mediaGalleryPreviewScrubTime = 12};
    // Outside a drag the current time of -0.3 is read and clamped to 0; during a drag the scrub
    // time of 12 is read and clamped to 10.
    EXPECT_EQ(mediaGalleryPreviewScrubberValue(transport, 10), 0);
    transport.isMediaGalleryPreviewScrubbing = true;
    EXPECT_EQ(mediaGalleryPreviewScrubberValue(transport, 10), 10);

    auto tab = editor->controllers().workspace().selectedScreenInspectorTabBinding();
    const QString key = QString::fromLatin1(kSelectedScreenInspectorTabKey);
    // Stored names must match exactly: lower-case cursor falls back to layout. The values go
    // straight into the settings behind the binding, which reads them again on each get().
    for (auto [stored, read] : std::vector<std::pair<QString, ScreenLayerInspectorTab>>{
             {"Cursor", ScreenLayerInspectorTab::cursor},
             {"Audio", ScreenLayerInspectorTab::audio},
             {"cursor", ScreenLayerInspectorTab::layout},
             {"", ScreenLayerInspectorTab::layout}}) {
        settings.setValue(key, stored);
        EXPECT_EQ(tab.get(), read) << stored.toStdString();
        EXPECT_EQ(settings.value(key).toString(), stored); // reading never rewrites
    }
    settings.remove(key);
    EXPECT_EQ(tab.get(), ScreenLayerInspectorTab::layout);
    for (auto [picked, stored] : std::vector<std::pair<ScreenLayerInspectorTab, QString>>{
             {ScreenLayerInspectorTab::layout, "Layout"},
             {ScreenLayerInspectorTab::zoom, "Zoom"},
             {ScreenLayerInspectorTab::cursor, "Cursor"},
             {ScreenLayerInspectorTab::audio, "Audio"}}) {
        // Picking a tab stores its capitalised name, the spelling that the reads above accept for
        // Cursor and Audio.
        tab.set(picked);
        EXPECT_EQ(settings.value(key).toString(), stored);
    }
}

} // namespace
} // namespace frambolt
