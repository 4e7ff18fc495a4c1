// Opening captures, media files and projects through the running shell: the tray's recent
// captures, files handed over on the command line or by a second launch, the open panel and
// the latest capture. Media are made with ffmpeg; editor windows are real (Xvfb).
#include "app/windows/shell/project_asset_opener.h"

#include "app/windows/shell/application_shell.h"
#include "app/windows/editor/editor_window.h"
#include "app/support/alert_test_support.h"
#include "app/support/app_model_test_support.h"

#include "project/file_system.h"
#include "project/loaded_project_repair.h"
#include "project/zel_project_service.h"
#include "support/event_loop_waits.h"
#include "support/fixtures.h"
#include "support/installed_project_type.h"
#include "support/media_generator.h"
#include "support/temp_home.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace frambolt {
namespace {

// The paths the tests expect are spelled from the base names here:
// recording-2026-12-14-at-10-00-00-am.mp4 leads to edit-recording-2026-12-14-at-10-00-00-am.zel in
// Projects and to a .mouse-trace.json beside the recording. Changing a name here means changing
// those literals too.
const QString kRecording = QStringLiteral("recording-2026-12-14-at-10-00-00-am.mp4");
const QString kScreenshot = QStringLiteral("screenshot-2026-12-14-at-10-01-00-am.png");

// Records what the model asks of the desktop instead of showing dialogs or starting players.
class RecordingDialogs final : public AppModelDialogs {
public:
    std::optional<QUrl> runOpenPanel(const OpenPanelRequest& request) override
    {
        panels.push_back(request);
        return chosen;
    }
    // No value means no source was picked, so a flow that asks gets no choice from here.
    std::optional<int> runSourcePicker(const QString&, const QString&,
                                       const std::vector<MediaSourceOption>&, int) override
    {
        return std::nullopt;
    }
    // Refuses every confirmation; a test that needs consent must not rely on this double.
    bool runConfirmation(const QString&, const QString&, const QString&) override { return false; }
    void openFolder(const QUrl& folder) override { folders.push_back(folder); }
    void revealFile(const QUrl&) override {}
    void openWithDefaultApplication(const QUrl& file) override { opened.push_back(file); }

    // What the open panel answers, with no value standing for a cancelled panel. It stays set
    // across calls until a test resets it.
    std::optional<QUrl> chosen;
    std::vector<OpenPanelRequest> panels;
    std::vector<QUrl> folders;
    std::vector<QUrl> opened;
};

// Depth-first search through the submenus, where the first match wins. An action that carries a
// submenu is searched but never matched by its own title, so the result is an entry that can be
// triggered. Returns null when nothing matches.
QAction* findItem(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->menu()) {
            if (QAction* found = findItem(*action->menu(), text))
                return found;
        } else if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Keeps the event loop turning for at least 50 ms instead of stopping at the first empty queue, so
// short timers and work queued by other events get their turn. Anything that may take longer needs
// test::waitFor on a condition.
void processEvents()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs a complete signed-in shell in a temporary home, with the desktop's dialogs replaced by
// recorders. Tests act through the shell's entry points and then compare four traces: files on
// disk, editor windows, log lines and shown alerts.
class ProjectAssetOpenerTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        // The fixture keeps its own reference, so tests can set the panel's answer and read the
        // recorded requests after the options have been moved into the shell.
        options.dialogs = dialogs;
        options.services.give<AuthStateSource>(
            [] { return std::make_unique<SilentAuthStateSource>(); });
        shell = std::make_unique<ApplicationShell>(std::move(options));
        // Without a signed-in user, files handed over would be held behind the account gate and no
        // editor would open; SignedOutHandOverIsRememberedBehindTheGate undoes this step to show
        // it.
        shell->model().accountSession().applyAuthState(
            {FramboltAuthStatus::signedIn(),
             FramboltAuthenticatedUser{"uid-1", "ada@example.test", {}}, FramboltUserProfile{}});
        // New recordings start in captures, media is the library with a subfolder for each kind
        // (Videos, Images, JSON, Sounds), and projects holds the .zel files.
        captures = FileSystem::framboltOutputDirectory()->toLocalFile();
        media = FileSystem::framboltMediaDirectory()->toLocalFile();
        projects = FileSystem::framboltProjectsDirectory()->toLocalFile();
    }
    // The shell goes first, while the alert answerer, the dialogs and the temporary home it works
    // with still exist.
    void TearDown() override { shell.reset(); }

    AppModel& model() { return shell->model(); }
    AppFlows& flows() { return shell->flows(); }
    // Compares the whole message after the entry's "] " prefix, so an entry ending in "] Opened
    // editor: a.mp4" matches "Opened editor: a.mp4" but not "a.mp4" alone. Use allLogs() to look
    // for a fragment.
    bool logged(const QString& line) const
    {
        return std::ranges::any_of(shell->model().appLog().logs(), [&](const QString& entry) {
            return entry.endsWith("] " + line);
        });
    }
    QString allLogs() const { return shell->model().appLog().logs().join('\n'); }

    // Chooses the file from the tray menu's recent captures, as a user would.
    void chooseRecentCapture(const QString& name)
    {
        // The menu never appears on screen here, so the signal that precedes showing is sent by
        // hand; it lets the menu take in files made after the shell was built.
        emit shell->menu().aboutToShow();
        QAction* item = findItem(shell->menu(), name);
        // A fatal assertion in a helper leaves only the helper. The test itself carries on, and
        // its later checks fail as well.
        ASSERT_NE(item, nullptr) << name.toStdString();
        item->trigger();
        processEvents();
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. On failure the
    // caller gets an empty project, so its comparisons fail with a message instead of reading a
    // missing value.
    static ZelProjectFile readProject(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        auto project = ZelProjectService().decodeProject(file.readAll());
        EXPECT_TRUE(project.has_value()) << path.toStdString();
        return project.value_or(ZelProjectFile{});
    }
    // The timeline must have a track of this kind, since the search result is dereferenced
    // directly. The reference points into the timeline passed in, which therefore has to outlive
    // it.
    static const TimelineTrack& track(const TimelineProject& timeline, TimelineTrackKind kind)
    {
        return *std::ranges::find(timeline.tracks, kind, &TimelineTrack::kind);
    }
    // Windows are looked up by project file, so an editor that has not yet saved its project is
    // not found under the path it will get. Null means no editor window for that file.
    EditorWindow* windowFor(const QString& projectPath)
    {
        return qobject_cast<EditorWindow*>(
            shell->navigator().editorWindow(QUrl::fromLocalFile(projectPath)));
    }
    // Renders a single frame of ffmpeg's test pattern, making the parent folder first. The size
    // matters to callers: 640x360 reduces to 16:9 and 360x640 to 9:16, which decides the canvas
    // preset the tests expect.
    static bool makeImage(const QString& path, const char* size = "640x360")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        return test::runFfmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1").arg(size),
                                "-frames:v", "1", path});
    }

    // The main window shows alerts as modal dialogs: each is noted and answered.
    test::AlertAnswerer answerer;
    // Refers to the answerer's own list, so it must stay declared after the answerer: members are
    // initialized in declaration order.
    QStringList& shownAlerts = answerer.shown;
    std::shared_ptr<RecordingDialogs> dialogs = std::make_shared<RecordingDialogs>();
    std::unique_ptr<ApplicationShell> shell;
    QString captures, media, projects;
};

TEST_F(ProjectAssetOpenerTest, ARecentRecordingFromTheTrayOpensAsANewProject)
{
    const QString recording = captures + '/' + kRecording;
    ASSERT_TRUE(test::generateVideo(recording, {.width = 640, .height = 360, .seconds = 1.5}));
    // A trace belongs to a recording through the shared base name: the .mp4 ending is replaced by
    // .mouse-trace.json.
    const QString sidecar = captures + "/recording-2026-12-14-at-10-00-00-am.mouse-trace.json";
    ASSERT_TRUE(QFile::copy(
        test::fixturePath(QStringLiteral("mouse_trace/golden.mouse-trace.json")), sidecar));

    chooseRecentCapture(kRecording);

    // The capture left the captures folder for the library, its trace with it.
    const QString libraryCopy = media + "/Videos/" + kRecording;
    EXPECT_FALSE(QFileInfo::exists(recording));
    EXPECT_TRUE(QFileInfo::exists(libraryCopy));
    EXPECT_FALSE(QFileInfo::exists(sidecar));
    EXPECT_TRUE(
        QFileInfo::exists(media + "/JSON/recording-2026-12-14-at-10-00-00-am.mouse-trace.json"));

    // The editor saved the new project once and is found by its file.
    const QString projectPath = projects + "/edit-recording-2026-12-14-at-10-00-00-am.zel";
    ASSERT_TRUE(QFileInfo::exists(projectPath)) << allLogs().toStdString();
    EditorWindow* window = windowFor(projectPath);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The session is titled after the media file, extension included, while the project file gets
    // the edit- prefix and the .zel ending.
    EXPECT_EQ(window->session().title, kRecording);
    EXPECT_EQ(window->projectFileURL(), QUrl::fromLocalFile(projectPath));

    const ZelProjectFile project = readProject(projectPath);
    // The project has to name the library copy; the path in the captures folder stopped existing
    // when the recording was moved.
    EXPECT_EQ(project.sourceURL, QUrl::fromLocalFile(libraryCopy));
    EXPECT_EQ(project.mediaType, EditorMediaType::video);
    // The same ID in the file and in the window shows that the editor saved the project it was
    // opened with and did not make another.
    EXPECT_EQ(project.projectID, window->session().projectID);
    ASSERT_TRUE(project.timeline.has_value());
    const TimelineTrack& screen = track(*project.timeline, TimelineTrackKind::screen);
    ASSERT_EQ(screen.clips.size(), 1u);
    // The tolerance leaves room for an encoded length that does not land exactly on the requested
    // 1.5 seconds.
    EXPECT_NEAR(screen.clips[0].duration, 1.5, 0.1);

    const auto& session = model().activeEditorSession();
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->projectFileURL, QUrl::fromLocalFile(projectPath));
    // 640 / 360 is 16 / 9, so the preset follows the recording's own shape.
    EXPECT_EQ(session->preferredCanvasAspectRatioPreset, AspectRatioPreset::ratio16x9);
    // The latest capture has to follow the move, or opening the last capture later would point at
    // a file that is gone.
    EXPECT_EQ(flows().captureFlow().recordingState().latestCaptureURL,
              QUrl::fromLocalFile(libraryCopy));
    EXPECT_EQ(model().timeline(), session->timeline);
    for (const QString& line :
         {"Imported captured media into shared library: " + kRecording,
          QStringLiteral("Moved mouse trace into Media: "
                         "recording-2026-12-14-at-10-00-00-am.mouse-trace.json"),
          QStringLiteral("Created new project for dropped media: "
                         "edit-recording-2026-12-14-at-10-00-00-am.zel"),
          "Opened editor: " + kRecording})
        EXPECT_TRUE(logged(line)) << line.toStdString() << "\n" << allLogs().toStdString();
}

TEST_F(ProjectAssetOpenerTest, ARecentImageOpensAsAnOverlayProjectAndTwiceAsTwoProjects)
{
    const QString libraryImage = media + "/Images/" + kScreenshot;
    // Portrait on purpose: 360x640 must give the 9:16 preset below, which a fixed landscape
    // default would not.
    ASSERT_TRUE(makeImage(libraryImage, "360x640"));

    chooseRecentCapture(kScreenshot);
    const QString first = projects + "/edit-screenshot-2026-12-14-at-10-01-00-am.zel";
    ASSERT_TRUE(QFileInfo::exists(first)) << allLogs().toStdString();
    const ZelProjectFile project = readProject(first);
    EXPECT_EQ(project.mediaType, EditorMediaType::image);
    EXPECT_EQ(project.sourceURL, QUrl::fromLocalFile(libraryImage));
    ASSERT_TRUE(project.timeline.has_value());
    // The opened editor's start-up gives a project without screen clips one of its source.
    const auto& screen = track(*project.timeline, TimelineTrackKind::screen).clips;
    ASSERT_EQ(screen.size(), 1u);
    EXPECT_EQ(screen[0].sourceURL, QUrl::fromLocalFile(libraryImage));
    // A still image has no length of its own; its overlay clip is given 2 seconds.
    ASSERT_EQ(track(*project.timeline, TimelineTrackKind::overlay).clips.size(), 1u);
    EXPECT_DOUBLE_EQ(track(*project.timeline, TimelineTrackKind::overlay).clips[0].duration, 2.0);
    EXPECT_EQ(model().activeEditorSession()->preferredCanvasAspectRatioPreset,
              AspectRatioPreset::ratio9x16);
    // Already in the library: neither copied nor moved again.
    EXPECT_FALSE(allLogs().contains("Imported"));

    // The same capture again is a second project of its own, beside the first.
    chooseRecentCapture(kScreenshot);
    // A name taken in Projects gets a space and a number before the extension. The media library
    // numbers with a hyphen instead, as in clip-2.mov, so the two forms tell which folder resolved
    // the clash.
    const QString second = projects + "/edit-screenshot-2026-12-14-at-10-01-00-am 2.zel";
    ASSERT_TRUE(QFileInfo::exists(second)) << allLogs().toStdString();
    // A second project with the first one's ID would be the same project in two files.
    EXPECT_NE(readProject(second).projectID, project.projectID);
    ASSERT_NE(windowFor(first), nullptr);
    ASSERT_NE(windowFor(second), nullptr);
    EXPECT_NE(windowFor(first), windowFor(second));
    EXPECT_EQ(shell->navigator().editorWindows().size(), 2u);
    // Both projects refer to the one library image; opening it again adds no file.
    EXPECT_EQ(QDir(media + "/Images").entryList(QDir::Files), QStringList{kScreenshot});
}

TEST_F(ProjectAssetOpenerTest, HandedOverFilesSkipMissingAndUnsupportedOnesAndOpenTheRest)
{
    const QString outside = home.filePath("Movies/clip.mov");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(outside).absolutePath()));
    ASSERT_TRUE(test::generateVideo(outside, {.seconds = 1, .withAudio = false}));
    const QString voice = home.filePath("Music/voice.m4a");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(voice).absolutePath()));
    ASSERT_TRUE(test::generateTone(voice));
    const QString notes = home.filePath("notes.txt");
    QFile text(notes);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not media");
    text.close();
    const QString gone = home.filePath("Movies/gone.mov");

    // The file that can be opened comes last, behind a missing one and two refused ones, so the
    // test fails if any of them ends the whole request.
    shell->openFiles({gone, notes, voice, outside});
    processEvents();

    EXPECT_TRUE(logged("Skipped missing file: " + gone)) << allLogs().toStdString();
    for (const QString& refused : {notes, voice})
        EXPECT_TRUE(logged("Skipped unsupported file: " + refused)) << allLogs().toStdString();
    // Each refusal is shown, in turn.
    test::waitFor([&] { return shownAlerts.size() == 2; });
    // Two alerts for three skipped files: the missing one is only logged. The comparison also
    // fixes their order, which is the order of handing over, notes before voice.
    EXPECT_EQ(shownAlerts,
              (QStringList{"Cannot Open File: notes.txt is not a Frambolt project, image or video. "
                           "Sounds and mouse traces are added inside an editor.",
                           "Cannot Open File: voice.m4a is not a Frambolt project, image or video. "
                           "Sounds and mouse traces are added inside an editor."}));
    // The library does have a place for sounds, so this shows that the refusal comes before any
    // import.
    EXPECT_TRUE(QDir(media + "/Sounds").isEmpty());
    // A file from outside is copied: the original stays where it was.
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(media + "/Videos/clip.mov"));
    EXPECT_TRUE(logged("Imported dropped media into shared library: clip.mov"));
    EXPECT_NE(windowFor(projects + "/edit-clip.zel"), nullptr) << allLogs().toStdString();
    EXPECT_EQ(shell->navigator().editorWindows().size(), 1u);

    // A second file of the same name from outside gets the next free library name.
    shell->openFiles({outside});
    processEvents();
    // The project is named after the library copy and not after the file handed over: clip.mov
    // becomes clip-2.mov, and that gives edit-clip-2.zel.
    EXPECT_TRUE(QFileInfo::exists(media + "/Videos/clip-2.mov"));
    EXPECT_NE(windowFor(projects + "/edit-clip-2.zel"), nullptr) << allLogs().toStdString();
}

TEST_F(ProjectAssetOpenerTest, ProjectsOpenInPlaceAndAnOpenProjectIsFocused)
{
    const QString image = media + "/Images/" + kScreenshot;
    ASSERT_TRUE(makeImage(image));
    shell->openFiles({image});
    processEvents();
    const QString projectPath = projects + "/edit-screenshot-2026-12-14-at-10-01-00-am.zel";
    ASSERT_NE(windowFor(projectPath), nullptr) << allLogs().toStdString();

    // Opening the open project focuses its window.
    shell->openFiles({projectPath});
    processEvents();
    EXPECT_EQ(shell->navigator().editorWindows().size(), 1u);
    EXPECT_TRUE(logged(
        "Focused existing .zel project window: edit-screenshot-2026-12-14-at-10-01-00-am.zel"));

    // Closed, it opens again from its file, in place, with its stored identity.
    const QUuid projectID = readProject(projectPath).projectID;
    // Deleting the window removes it at once, and the navigator must drop it too; otherwise the
    // next opening would focus a window that no longer exists.
    delete windowFor(projectPath);
    ASSERT_TRUE(shell->navigator().editorWindows().empty());
    shell->openFiles({projectPath});
    processEvents();
    EditorWindow* reopened = windowFor(projectPath);
    ASSERT_NE(reopened, nullptr) << allLogs().toStdString();
    EXPECT_EQ(reopened->session().projectID, projectID);
    EXPECT_EQ(reopened->session().sourceURL, QUrl::fromLocalFile(image));
    EXPECT_TRUE(logged("Opened .zel project: edit-screenshot-2026-12-14-at-10-01-00-am.zel"));
    EXPECT_FALSE(allLogs().contains("Project source missing"));
    // Still one file: neither focusing nor reopening may create another project beside it.
    EXPECT_EQ(QDir(projects).entryList({"*.zel"}, QDir::Files).size(), 1);

    // A file that is no project shows why it did not open.
    const QString garbage = projects + "/broken.zel";
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not json");
    file.close();
    shell->openFiles({garbage});
    processEvents();
    // Comparing the whole list also shows that the earlier steps raised no alert.
    EXPECT_EQ(shownAlerts, QStringList{"Open Project Failed: Frambolt could not open broken.zel: "
                                       "Invalid .zel file."});
    EXPECT_TRUE(logged("Failed to open .zel project: Frambolt could not open broken.zel: "
                       "Invalid .zel file."));
    EXPECT_EQ(shell->navigator().editorWindows().size(), 1u);
}

// A project whose recording is gone (a drive not mounted) opens on what is left and keeps the
// missing clip through the save the editor makes on opening.
TEST_F(ProjectAssetOpenerTest, AProjectWithAMissingSourceOpensOnItsCameraAndKeepsTheMissingClip)
{
    const QString camera = home.filePath("Movies/camera.mov");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(camera).absolutePath()));
    ASSERT_TRUE(test::generateVideo(camera, {.seconds = 1, .withAudio = false}));
    // Nothing creates the Drive folder, so this URL has the form of a local file with nothing
    // behind it.
    const QUrl gone = QUrl::fromLocalFile(home.filePath("Drive/screen.mov"));
    ZelProjectFile project;
    project.projectID = QUuid::createUuid();
    project.sourceURL = gone;
    project.title = "Talk.zel";
    project.timelineDuration = 1;
    project.savedAt = QDateTime::currentDateTimeUtc();
    project.timeline = TimelineProject::empty("Talk");
    // The screen clip points at the missing file and the camera clip at a real one, so exactly one
    // reference is offline, matching the count in the log line below.
    project.timeline->append(defaultTimelineClip("screen.mov", gone, 1), TimelineTrackKind::screen);
    project.timeline->append(defaultTimelineClip("camera.mov", QUrl::fromLocalFile(camera), 1),
                             TimelineTrackKind::camera);
    const QString projectPath = projects + "/Talk.zel";
    QFile file(projectPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*ZelProjectService().encodedData(project));
    file.close();

    shell->openFiles({projectPath});
    processEvents();

    EditorWindow* window = windowFor(projectPath);
    ASSERT_NE(window, nullptr) << allLogs().toStdString();
    // Only the session and the latest capture fall back to the camera file; the stored timeline
    // must keep naming the missing recording.
    EXPECT_EQ(window->session().sourceURL, QUrl::fromLocalFile(camera));
    EXPECT_EQ(flows().captureFlow().recordingState().latestCaptureURL, QUrl::fromLocalFile(camera));
    EXPECT_TRUE(logged("Project source missing; opened with fallback source/timeline."));
    EXPECT_TRUE(logged("Kept 1 missing source reference(s) offline in project timeline."));
    // Read back after opening, because the editor has already saved by then; a clip dropped while
    // loading would be lost from the file for good.
    const ZelProjectFile saved = readProject(projectPath);
    EXPECT_EQ(saved.projectID, project.projectID);
    ASSERT_TRUE(saved.timeline.has_value());
    const auto& screen = track(*saved.timeline, TimelineTrackKind::screen).clips;
    ASSERT_EQ(screen.size(), 1u);
    // The count alone would not prove this. An editor gives a project without screen clips one of
    // its source, so a dropped clip could be replaced by one showing the camera file; the URL
    // tells the two apart.
    EXPECT_EQ(screen[0].sourceURL, gone);
}

TEST_F(ProjectAssetOpenerTest, TheOpenPanelOpensMediaWithoutAProjectFileUntilTheFirstSave)
{
    const QString picture = home.filePath("Pictures/photo.png");
    ASSERT_TRUE(makeImage(picture));
    dialogs->chosen = QUrl::fromLocalFile(picture);
    // A copy from before opening, so the check below counts what was added and does not depend on
    // what the timeline starts with.
    const TimelineProject before = model().timeline();

    shell->opener().openProjectFromPanel();
    processEvents();

    ASSERT_EQ(dialogs->panels.size(), 1u);
    // The panel starts where projects are kept, although it accepts media as well.
    EXPECT_EQ(dialogs->panels[0].startFolder, projects);
    EXPECT_TRUE(dialogs->panels[0].nameFilters.join(' ').contains("*.zel"));
    const QString libraryCopy = media + "/Images/photo.png";
    EXPECT_TRUE(QFileInfo::exists(picture));
    EXPECT_TRUE(QFileInfo::exists(libraryCopy));
    ASSERT_TRUE(model().activeEditorSession().has_value());
    // The model's session stays without a project file even though the editor window has one after
    // its first save, which is checked further down.
    EXPECT_FALSE(model().activeEditorSession()->projectFileURL.has_value());
    // The model's timeline gained the image as an overlay.
    const auto& overlay = track(model().timeline(), TimelineTrackKind::overlay).clips;
    ASSERT_EQ(overlay.size(), track(before, TimelineTrackKind::overlay).clips.size() + 1);
    // The new clip is appended, so it is the last one, and it refers to the library copy and not
    // to the picture in Pictures.
    EXPECT_EQ(overlay.back().sourceURL, QUrl::fromLocalFile(libraryCopy));
    EXPECT_TRUE(logged("Opened project asset: " + libraryCopy));

    // The editor named its project when it first saved, and is found by that file.
    const QString projectPath = projects + "/edit-photo.zel";
    EXPECT_TRUE(QFileInfo::exists(projectPath)) << allLogs().toStdString();
    EXPECT_NE(windowFor(projectPath), nullptr);

    // Cancelling opens nothing.
    dialogs->chosen.reset();
    shell->opener().openProjectFromPanel();
    EXPECT_EQ(shell->navigator().editorWindows().size(), 1u);
}

TEST_F(ProjectAssetOpenerTest, TheLastCaptureOpensInTheDefaultApplicationElseTheLibraryFolder)
{
    shell->opener().openLastProject();
    EXPECT_TRUE(logged("No recent project asset. Opening captures folder."));
    // The folder opened is the media library, not the one the fixture names captures, whatever the
    // wording of the log line.
    EXPECT_EQ(dialogs->folders, std::vector<QUrl>{QUrl::fromLocalFile(media)});

    const QUrl capture = QUrl::fromLocalFile(captures + '/' + kRecording);
    // No file is created for this URL: the recording dialogs only note the request, so the test
    // needs just the path.
    flows().captureFlow().setLatestCaptureURL(capture);
    shell->opener().openLastProject();
    EXPECT_EQ(dialogs->opened, std::vector<QUrl>{capture});
    EXPECT_TRUE(logged("Opened last project asset: " + kRecording));
    // The last capture goes to the desktop's default application and never becomes a project in an
    // editor.
    EXPECT_TRUE(shell->navigator().editorWindows().empty());
}

// A signed-out user is asked to sign in first; the files wait for it.
TEST_F(ProjectAssetOpenerTest, SignedOutHandOverIsRememberedBehindTheGate)
{
    // Takes back the sign-in made in SetUp, on a shell that is already running.
    model().accountSession().applyAuthState(
        {FramboltAuthStatus::signedOut(), std::nullopt, std::nullopt});
    const QString image = media + "/Images/" + kScreenshot;
    ASSERT_TRUE(makeImage(image));
    shell->openFiles({image});
    processEvents();
    EXPECT_TRUE(flows().accountGate().isAuthenticationGatePresented());
    // The pending intent is compared as a whole value: its kind, opening external files, and the
    // exact list of URLs to open after sign-in.
    const PendingUsageIntent expected{
        PendingUsageIntent::OpenExternal{{QUrl::fromLocalFile(image)}}};
    EXPECT_EQ(flows().accountGate().pendingUsageIntent(), expected);
    EXPECT_TRUE(shell->navigator().editorWindows().empty());
}

// As a user meets it once the project type is installed (scripts/install-desktop-entry, the
// package): the MIME database then knows a project as a kind of JSON, and every way of opening
// one must still edit the file itself, never a copy in the media library.
class InstalledProjectTypeOpenerTest : public ProjectAssetOpenerTest {
protected:
    void SetUp() override
    {
        // Installed before the shell is built, so the shell's file type lookups find the project
        // type already known. The helper returns the error text, which is empty on success; on
        // failure the shell is not built and googletest skips the test body.
        const QString installed = test::installProjectFileType();
        ASSERT_TRUE(installed.isEmpty()) << installed.toStdString();
        ProjectAssetOpenerTest::SetUp();
    }
    // Media/JSON is where a project would end up if it were taken for ordinary JSON media, so an
    // empty list means that no copy was made.
    QStringList projectsInLibrary() const
    {
        return QDir(media + "/JSON").entryList({"*.zel", "*.frambolt"}, QDir::Files);
    }
    // A project of a picture, saved by its editor in Projects, its window closed.
    QString closedProject()
    {
        const QString image = media + "/Images/" + kScreenshot;
        EXPECT_TRUE(makeImage(image));
        shell->openFiles({image});
        processEvents();
        const QString path = projects + "/edit-screenshot-2026-12-14-at-10-01-00-am.zel";
        // Without an open window the next opening has to load the file instead of focusing an
        // editor. The path is returned even if a step failed, so callers assert that the file
        // exists.
        delete windowFor(path);
        return path;
    }
};

TEST_F(InstalledProjectTypeOpenerTest, EveryWayOfOpeningAProjectEditsTheFileItself)
{
    const QString projectPath = closedProject();
    ASSERT_TRUE(QFileInfo::exists(projectPath)) << allLogs().toStdString();
    ASSERT_TRUE(shell->navigator().editorWindows().empty());
    const QUuid projectID = readProject(projectPath).projectID;

    const struct {
        const char* way;
        std::function<void()> open;
    } ways[] = {
        {"handed over (a double-click, xdg-open, a second launch)",
         [&] { shell->openFiles({projectPath}); }},
        {"the open panel",
         [&] {
             dialogs->chosen = QUrl::fromLocalFile(projectPath);
             shell->opener().openProjectFromPanel();
         }},
        {"Recent Projects", [&] { chooseRecentCapture(QFileInfo(projectPath).fileName()); }},
    };
    // Each way starts with no editor open and the same file on disk. The trace adds the name of
    // the way to a failure message, since all three share these checks.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        way.open();
        processEvents();
        EditorWindow* window = windowFor(projectPath);
        ASSERT_NE(window, nullptr) << allLogs().toStdString();
        EXPECT_EQ(window->projectFileURL(), QUrl::fromLocalFile(projectPath));
        EXPECT_EQ(window->session().projectID, projectID);
        EXPECT_EQ(shell->navigator().editorWindows().size(), 1u);
        // Left open, the window would be focused by the next way, which would then pass without
        // loading the project.
        delete window;
    }
    EXPECT_EQ(projectsInLibrary(), QStringList{});
    EXPECT_FALSE(allLogs().contains("Imported dropped media into shared library"))
        << allLogs().toStdString();
    // Exactly the original name: a way that made a new project on each opening would leave a
    // numbered one here.
    EXPECT_EQ(QDir(projects).entryList({"*.zel"}, QDir::Files),
              QStringList{QFileInfo(projectPath).fileName()});
}

TEST_F(InstalledProjectTypeOpenerTest, ADamagedProjectIsRefusedByItsOwnNameAndNotCopied)
{
    const QString damaged = home.filePath("in/truncated.zel");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(damaged).absolutePath()));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Valid JSON up to the point where it breaks off, so the ending says project while the content
    // cannot be decoded.
    file.write("{\"editorState\": {\"cut off");
    file.close();

    shell->openFiles({damaged});
    processEvents();

    // The message names the file as handed over. The exact comparison would catch a library name
    // such as truncated-2.zel.
    EXPECT_EQ(shownAlerts, QStringList{"Open Project Failed: Frambolt could not open "
                                       "truncated.zel: Invalid .zel file."});
    EXPECT_EQ(projectsInLibrary(), QStringList{});
    EXPECT_TRUE(shell->navigator().editorWindows().empty());
}

// What earlier builds left: the latest edits of a project in copies in Media/JSON. The first
// start puts them beside the original in Projects and says so once; what is no project stays.
TEST_F(InstalledProjectTypeOpenerTest, EditsLeftInLibraryCopiesAreMovedIntoProjectsOnceAtStart)
{
    const QString original = closedProject();
    ASSERT_TRUE(QFileInfo::exists(original)) << allLogs().toStdString();
    const QString json = media + "/JSON/";
    ASSERT_TRUE(QDir().mkpath(json));
    // This name is free in Projects, so the copy keeps it when it is moved.
    ASSERT_TRUE(QFile::copy(original, json + "edit-screenshot-2026-12-14-at-10-01-00-am-2.zel"));
    // A copy whose name is taken in Projects already.
    ASSERT_TRUE(QFile::copy(original, json + "edit-screenshot-2026-12-14-at-10-01-00-am.zel"));
    QFile broken(json + "truncated-2.zel");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"editorState\"");
    broken.close();
    const QString trace = json + "take.mouse-trace.json";
    ASSERT_TRUE(QFile::copy(test::fixturePath("mouse_trace/golden.mouse-trace.json"), trace));
    // Taken before the start, as one copy has the original's name: comparing the bytes afterwards
    // shows that the move did not write over the original.
    const QByteArray originalBytes = [&] {
        QFile file(original);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    // Building the shell does not move anything; the copies are dealt with on start(), which the
    // other tests here do not call.
    shell->start();
    ASSERT_TRUE(test::waitFor([&] { return !shownAlerts.isEmpty(); }));

    // The original and the two moved copies. The one whose name was taken became "... 2.zel", and
    // the sort puts the space before the hyphen and the hyphen before the dot.
    const QStringList expected{"edit-screenshot-2026-12-14-at-10-01-00-am 2.zel",
                               "edit-screenshot-2026-12-14-at-10-01-00-am-2.zel",
                               "edit-screenshot-2026-12-14-at-10-01-00-am.zel"};
    QStringList inProjects = QDir(projects).entryList({"*.zel"}, QDir::Files, QDir::Name);
    EXPECT_EQ(inProjects, expected);
    EXPECT_EQ(projectsInLibrary(), QStringList{"truncated-2.zel"});
    EXPECT_TRUE(QFileInfo::exists(trace));
    QFile kept(original);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), originalBytes);
    // One alert covers both moved projects.
    ASSERT_EQ(shownAlerts.size(), 1);
    EXPECT_TRUE(shownAlerts.first().startsWith("Projects Moved: "))
        << shownAlerts.first().toStdString();
    EXPECT_TRUE(shownAlerts.first().contains("edit-screenshot-2026-12-14-at-10-01-00-am-2.zel"));
    EXPECT_TRUE(shownAlerts.first().contains(projects));
    EXPECT_TRUE(allLogs().contains("Moved a project edited in the media library into Projects"));

    // Once: a second start has nothing more to move or say.
    shell.reset();
    // The list belongs to the fixture and outlives the shell, so the first start's alert has to be
    // cleared for the check below.
    shownAlerts.clear();
    // Calls the base version by name, which only builds a new shell on the same home; the project
    // type is installed already.
    ProjectAssetOpenerTest::SetUp();
    shell->start();
    // There is no condition to wait for when nothing should happen, so the loop runs for a fixed
    // half second in which a repeated alert could appear.
    test::spinEventLoop(500);
    EXPECT_EQ(shownAlerts, QStringList{});
    EXPECT_EQ(QDir(projects).entryList({"*.zel"}, QDir::Files, QDir::Name), expected);
}

} // namespace
} // namespace frambolt
