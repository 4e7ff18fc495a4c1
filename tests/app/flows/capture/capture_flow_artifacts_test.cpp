/*
 * Runs the capture flow on real files in a temporary home and checks the outcome through four
 * traces: files on disk, app log lines, toasts, and the list of files handed to the optimiser. A
 * typical test writes files into the capture output folder, runs a save action or a discard, then
 * looks at where the files ended up. Saving moves a capture to the Desktop and copies it into the
 * media library, while discarding goes through the Trash. Discards and optimisations end after the
 * call returns, so tests wait for a log line or a request count before they check further.
 */
#include "app/flows/app_flows.h"
#include "app/flows/capture/unfinished_optimizations.h"
#include "app/model/app_model.h"
#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"
#include "platform/file_trash.h"

#include "support/event_loop_waits.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

namespace frambolt {
namespace {

using test::modelOptions;

using test::AnsweringDialogs;

// Gives each test its own model and flows. The helpers reach services through `model`, so they
// follow the app when a test replaces it.
class CaptureArtifactsTest : public test::TempHomeTest {
protected:
    std::unique_ptr<test::ModelAndFlows> app =
        std::make_unique<test::ModelAndFlows>(modelOptions(std::make_shared<MemorySecretStore>()));
    // Points into `app`, so it must be declared after it, and a test that swaps `app` has to
    // assign this again before it uses any helper.
    AppModel* model = &app->model();
    const VideoOptimizer& optimizer() const { return model->services().get<VideoOptimizer>(); }
    const ToastPresenter& toasts() const { return model->services().get<ToastPresenter>(); }
    QString desktop() const { return FileSystem::userDesktopDirectory().toLocalFile(); }
    QString library(FramboltMediaFolder kind) const
    {
        return FileSystem::framboltMediaDirectory(kind)->toLocalFile();
    }

    // Creates missing parent folders and replaces a file already at that path. The file is closed
    // when the function returns, so the flow under test sees the full content. The check is an
    // EXPECT because gtest's ASSERT macros only work in functions that return void.
    QUrl writeFile(const QString& path, const QByteArray& content = "recording")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return QUrl::fromLocalFile(path);
    }
    // Puts the file in the output folder, the place from which discards are allowed to take files.
    // Using a name again after its file was moved away makes a fresh recording of that name.
    QUrl recorded(const QString& name)
    {
        return writeFile(FileSystem::framboltOutputDirectory()->toLocalFile() + "/" + name);
    }
    // Compares only the end of each line, because log lines start with a prefix. The whole log is
    // searched, so a message from earlier in the same test matches too; loops therefore use
    // different file names in each pass.
    bool logged(const QString& line) const
    {
        return std::any_of(model->appLog().logs().begin(), model->appLog().logs().end(),
                           [&](const QString& l) { return l.endsWith(line); });
    }
    // The optimiser runs on workers: waits until `count` files were handed to it.
    std::vector<QUrl> optimised(std::size_t count)
    {
        // The request list grows for the life of the model, so `count` includes requests from
        // earlier steps of the test. The full list is returned, which lets the caller's comparison
        // fail on a file that was requested twice.
        EXPECT_TRUE(test::waitFor([&] { return optimizer().requested().size() >= count; }));
        return sorted(optimizer().requested());
    }
    // Workers give no fixed order, so both sides of a comparison go through this. The list is
    // taken by value and the caller's own stays as it was.
    static std::vector<QUrl> sorted(std::vector<QUrl> files)
    {
        std::sort(files.begin(), files.end(),
                  [](const QUrl& a, const QUrl& b) { return a.toLocalFile() < b.toLocalFile(); });
        return files;
    }
};

TEST_F(CaptureArtifactsTest, WithoutADesktopTheCaptureStaysWhereItWasRecorded)
{
    QDir(desktop()).removeRecursively(); // the temporary home makes one, as a desktop session does
    const QUrl screen = recorded("screen.mp4");
    const QUrl camera = recorded("camera.mov");
    // The call only builds the action; the trailing parentheses run it. The arguments are the main
    // file, the other files, an optional mouse trace, and the optimisation targets with their
    // labels.
    app->captureFlow().saveCaptureToDesktopAction(screen, {camera}, std::nullopt,
                                                  {{screen, "screen"}, {camera, "camera"}})();

    EXPECT_EQ(app->captureFlow().recordingState().latestCaptureURL, screen);
    // With no Desktop there are no copies, so the two requests name the recorded files themselves.
    EXPECT_EQ(optimised(2), sorted({camera, screen}));
    EXPECT_TRUE(QFile::exists(screen.toLocalFile()));
    EXPECT_TRUE(logged("Failed to resolve Desktop directory for unattended capture fallback."));
    EXPECT_TRUE(toasts().shown.empty());
}

TEST_F(CaptureArtifactsTest, SavingUsesBlankNumbersOnTheDesktopAndHyphensInTheLibrary)
{
    // Occupies the name in the library only. The Desktop can still use recording.mov, while the
    // library copy has to become recording-2.mov.
    writeFile(library(FramboltMediaFolder::videos) + "/recording.mov", "x"); // taken in the library
    const QUrl screen = recorded("recording.mov");
    const QUrl camera = recorded("camera.mov");
    const QUrl json = recorded("recording.captions.json");
    const QUrl sidecar = recorded("recording.mouse-trace.json");
    app->captureFlow().setLatestCaptureURL(screen);

    // The screen file is passed again among the other files and twice among the targets, to show
    // that repeats collapse. The captions file travels in the list of files, the trace in its own
    // argument.
    app->captureFlow().saveCaptureToDesktopAction(
        screen, {camera, screen, json}, sidecar,
        {{screen, "screen"}, {screen, "screen"}, {camera, "camera"}})();

    const QUrl savedScreen = QUrl::fromLocalFile(desktop() + "/recording.mov");
    const QUrl savedCamera = QUrl::fromLocalFile(desktop() + "/camera.mov");
    const QUrl libraryScreen =
        QUrl::fromLocalFile(library(FramboltMediaFolder::videos) + "/recording-2.mov");
    const QUrl libraryCamera =
        QUrl::fromLocalFile(library(FramboltMediaFolder::videos) + "/camera.mov");
    // The latest capture follows the file to the Desktop, not to its library copy.
    EXPECT_EQ(app->captureFlow().recordingState().latestCaptureURL, savedScreen);
    EXPECT_TRUE(QFile::exists(savedScreen.toLocalFile()));
    EXPECT_TRUE(QFile::exists(libraryScreen.toLocalFile()));
    // The recorded file is moved, not copied, so nothing stays in the output folder.
    EXPECT_FALSE(QFile::exists(screen.toLocalFile()));
    // The JSON companion goes to the library's JSON folder only, and leaves the captures.
    const QString jsonFolder = library(FramboltMediaFolder::json);
    EXPECT_TRUE(QFile::exists(jsonFolder + "/recording.captions.json"));
    EXPECT_FALSE(QFile::exists(desktop() + "/recording.captions.json"));
    EXPECT_FALSE(QFile::exists(json.toLocalFile()));
    // The trace follows the video under both of its names; the captured one is moved.
    EXPECT_TRUE(QFile::exists(jsonFolder + "/recording.mouse-trace.json"));
    // Each trace is named after its video: recording.mov gets recording.mouse-trace.json, and
    // recording-2.mov gets recording-2.mouse-trace.json.
    EXPECT_TRUE(QFile::exists(jsonFolder + "/recording-2.mouse-trace.json"));
    EXPECT_FALSE(QFile::exists(sidecar.toLocalFile()));
    EXPECT_TRUE(logged("Saved capture to Desktop: " + savedScreen.toLocalFile()));
    EXPECT_TRUE(logged("Added unattended capture to Media: " + libraryScreen.toLocalFile()));
    EXPECT_EQ(toasts().shown, (std::vector<QString>{"Saved to Desktop"}));
    // Desktop files and their library copies are each optimised once.
    EXPECT_EQ(optimised(4), sorted({savedCamera, savedScreen, libraryCamera, libraryScreen}));
    EXPECT_TRUE(logged("Starting background optimization for screen media recording: "
                       "recording-2.mov"));

    // A second recording of the same name meets the first on the Desktop.
    const QUrl second = recorded("recording.mov");
    // The library copy takes its name from the Desktop file. Recording.mov is taken on the
    // Desktop, so the file becomes "recording 2.mov" there, and that name is still free in the
    // library, which holds recording.mov and recording-2.mov.
    app->captureFlow().saveCaptureToDesktopAction(second, {}, std::nullopt, {})();
    EXPECT_TRUE(QFile::exists(desktop() + "/recording 2.mov"));
    EXPECT_TRUE(QFile::exists(library(FramboltMediaFolder::videos) + "/recording 2.mov"));
}

TEST_F(CaptureArtifactsTest, AScreenshotGoesToTheImagesFolderWithoutAToast)
{
    // No optimisation targets are passed, and the image ends in the images folder where a
    // recording would go to videos.
    const QUrl shot = recorded("screenshot.png");
    app->captureFlow().saveCaptureToDesktopAction(shot, {}, std::nullopt, {})();
    EXPECT_TRUE(QFile::exists(desktop() + "/screenshot.png"));
    EXPECT_TRUE(QFile::exists(library(FramboltMediaFolder::images) + "/screenshot.png"));
    EXPECT_TRUE(toasts().shown.empty());
}

// Two captures' cards saving in either order: the latest capture is the newer one, at the
// place its own save moved it to, never the older file.
TEST_F(CaptureArtifactsTest, TheLatestCaptureStaysTheNewerOneWhateverOrderTheSavesRunIn)
{
    for (const bool olderFirst : {true, false}) {
        SCOPED_TRACE(olderFirst ? "older saved first" : "newer saved first");
        // Both passes share one home, so the tag keeps the second pass from meeting the first
        // pass's files on the Desktop and being given numbered names.
        const QString tag = olderFirst ? "a" : "b";
        const QUrl older = recorded("older-" + tag + ".png");
        const QUrl newer = recorded("newer-" + tag + ".png");
        app->captureFlow().setLatestCaptureURL(older);
        app->captureFlow().setLatestCaptureURL(newer);
        // Both actions are built before either runs, like two cards open at once. An action must
        // therefore decide when it runs, not when it is built, whether its file is still the
        // latest.
        const auto saveOlder =
            app->captureFlow().saveCaptureToDesktopAction(older, {}, std::nullopt, {});
        const auto saveNewer =
            app->captureFlow().saveCaptureToDesktopAction(newer, {}, std::nullopt, {});
        const QUrl savedNewer = QUrl::fromLocalFile(desktop() + "/newer-" + tag + ".png");

        (olderFirst ? saveOlder : saveNewer)();
        // After one save the answer depends on the order: saving the older file leaves the newer
        // one at its recorded place, saving the newer one moves the latest capture to the Desktop.
        EXPECT_EQ(app->captureFlow().recordingState().latestCaptureURL,
                  olderFirst ? newer : savedNewer);
        (olderFirst ? saveNewer : saveOlder)();
        EXPECT_EQ(app->captureFlow().recordingState().latestCaptureURL, savedNewer);
        EXPECT_TRUE(QFile::exists(desktop() + "/older-" + tag + ".png"));
    }
}

TEST_F(CaptureArtifactsTest, DiscardMovesToTheTrashOnlyWhatIsInsideTheCapturesFolder)
{
    struct Case {
        const char* name;
        bool insideCaptures;
        // Counts the video and its trace together: two files go when they lie inside the captures
        // folder, none when they lie outside.
        const char* summary;
    };
    const QString trash = FileTrash::homeTrashDirectory();
    for (const Case& c :
         {Case{"inside", true, "(2 files removed)"}, Case{"outside", false, "(0 files removed)"}}) {
        SCOPED_TRACE(c.name);
        const QUrl screen = c.insideCaptures ? recorded(QString(c.name) + ".mov")
                                             : writeFile(desktop() + "/" + c.name + ".mov");
        // A trace is found by name: the video's base name plus .mouse-trace.json, in the same
        // folder.
        const QString sidecar =
            QFileInfo(screen.toLocalFile()).absolutePath() + "/" + c.name + ".mouse-trace.json";
        writeFile(sidecar);
        app->captureFlow().setLatestCaptureURL(screen);
        // The sidecar beside the file is found without being passed; the repeat counts once.
        app->captureFlow().discardPendingCaptureArtifacts(screen, {screen}, std::nullopt);
        // Checked before any waiting, so the call itself must forget the latest capture, even when
        // the file is outside the folder and will be kept.
        EXPECT_EQ(app->captureFlow().recordingState().latestCaptureURL, std::nullopt);
        const QString summary = "Discarded capture preview: " + screen.fileName() + " " + c.summary;
        // The summary marks the end of the work, so the file checks below must come after it.
        // Without it they would prove nothing, hence ASSERT.
        ASSERT_TRUE(test::waitFor([&] { return logged(summary); }))
            << model->appLog().logs().join('\n').toStdString();

        EXPECT_EQ(QFile::exists(screen.toLocalFile()), !c.insideCaptures);
        EXPECT_EQ(QFile::exists(sidecar), !c.insideCaptures);
        // Nothing is deleted: what went is in the Trash, restorable to where it was.
        EXPECT_EQ(QFile::exists(trash + "/files/" + screen.fileName()), c.insideCaptures);
        EXPECT_EQ(QFile::exists(trash + "/info/" + QString(c.name) + ".mouse-trace.json.trashinfo"),
                  c.insideCaptures);
        EXPECT_EQ(logged("Skipped discard for non-temporary capture artifact: " + QString(c.name) +
                         ".mouse-trace.json"),
                  !c.insideCaptures);
    }
    // A lone file without a trace covers the singular wording, "1 file".
    const QUrl single = recorded("single.png");
    app->captureFlow().discardPendingCaptureArtifacts(single, {}, std::nullopt);
    EXPECT_TRUE(test::waitFor(
        [&] { return logged("Discarded capture preview: single.png (1 file removed)"); }));
}

// A Trash that cannot take the files: nothing is deleted unless the user says so.
TEST_F(CaptureArtifactsTest, WhatTheTrashCannotTakeIsDeletedOnlyWhenTheUserSaysSo)
{
    // The test keeps its own share of the dialogs, since the options are moved into the app and it
    // still has to set answers and read the questions.
    auto dialogs = std::make_shared<AnsweringDialogs>();
    auto options = modelOptions(std::make_shared<MemorySecretStore>());
    options.dialogs = dialogs;
    // The new app is built before the old one is destroyed, and `model` must then be pointed at
    // the new one.
    app = std::make_unique<test::ModelAndFlows>(std::move(options));
    model = &app->model();
    // A file stands where the home trash's folder goes, so the Trash refuses every file.
    writeFile(FileTrash::homeTrashDirectory(), "not a folder");

    // The file names take-0.mov and take-1.mov keep the passes apart, so a log line from the
    // Cancel pass cannot satisfy the Delete pass.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "Delete" : "Cancel");
        dialogs->answer = confirm;
        // Both lists collect over the life of the dialogs, so without clearing, the second pass
        // would also see the first question.
        dialogs->asked.clear();
        dialogs->confirmLabels.clear();
        const QUrl screen = recorded(QStringLiteral("take-%1.mov").arg(int(confirm)));
        app->captureFlow().discardPendingCaptureArtifacts(screen, {}, std::nullopt);
        const QString summary = QStringLiteral("Discarded capture preview: %1 (%2 removed)")
                                    .arg(screen.fileName(), confirm ? "1 file" : "0 files");
        ASSERT_TRUE(test::waitFor([&] { return logged(summary); }))
            << model->appLog().logs().join('\n').toStdString();
        // Exactly one confirmation per discard, with "Delete" on its button.
        ASSERT_EQ(dialogs->confirmLabels, QStringList{"Delete"});
        EXPECT_TRUE(dialogs->asked.value(1).contains(screen.fileName()));
        EXPECT_EQ(model->appLog()
                      .logs()
                      .filter("The Trash cannot take " + screen.fileName() + ": ")
                      .size(),
                  1);
        EXPECT_EQ(QFile::exists(screen.toLocalFile()), !confirm);
        EXPECT_EQ(logged("Kept capture artifact the Trash could not take: " + screen.fileName()),
                  !confirm);
    }
}

TEST_F(CaptureArtifactsTest, OptimisationFollowsThePreference)
{
    model->preferences().setCapturePreference(&CapturePreferences::optimizeVideoAfterRecording,
                                              false);
    app->captureFlow().scheduleBackgroundRecordingOptimizations({{recorded("a.mp4"), "screen"}});
    // A request that must not happen cannot be waited for, so the test lets the app settle and
    // then looks for none.
    test::settle();
    EXPECT_TRUE(optimizer().requested().empty());
    EXPECT_FALSE(logged("Starting background optimization for screen recording: a.mp4"));
}

// An optimisation is listed while it runs and forgotten once it has ended. The start takes up
// what a quit left listed, for the files still there, and forgets the rest; with the
// preference off it forgets them all.
TEST_F(CaptureArtifactsTest, UnfinishedOptimisationsAreTakenUpAtTheStart)
{
    // Reads the same settings store as the flow, so it sees what the flow lists and can plant
    // entries as if an earlier run had left them.
    UnfinishedOptimizations unfinished(model->settingsStore());
    const QUrl a = recorded("a.mp4");
    app->captureFlow().scheduleBackgroundRecordingOptimizations({{a, "screen"}});
    // Nothing is waited for here: the target has to be listed by the time the call returns, or a
    // quit right after it would lose the work.
    EXPECT_EQ(unfinished.list(), (std::vector<RecordingOptimizationTarget>{{a, "screen"}}));
    EXPECT_TRUE(test::waitFor([&] { return unfinished.list().empty(); }));

    const QUrl b = recorded("b.mp4");
    unfinished.add({b, "camera"});
    // This file is never written, so the start has to drop the entry without a request.
    unfinished.add({QUrl::fromLocalFile(desktop() + "/gone.mp4"), "screen"});
    unfinished.add({b, "camera"});
    // Three additions leave two entries, because the repeated target is stored once.
    EXPECT_EQ(unfinished.list().size(), 2u);
    app->captureFlow().resumeUnfinishedOptimizations();
    // One request for `a` from the first part plus one for `b`; a request for gone.mp4 would break
    // the comparison.
    EXPECT_EQ(optimised(2), sorted({a, b}));
    EXPECT_TRUE(logged("Resuming background optimization for camera recording: b.mp4"));
    EXPECT_FALSE(logged("Resuming background optimization for screen recording: gone.mp4"));
    EXPECT_TRUE(test::waitFor([&] { return unfinished.list().empty(); }));

    unfinished.add({b, "camera"});
    model->preferences().setCapturePreference(&CapturePreferences::optimizeVideoAfterRecording,
                                              false);
    app->captureFlow().resumeUnfinishedOptimizations();
    test::settle();
    EXPECT_TRUE(unfinished.list().empty());
    // Still the two earlier requests: with the preference off the entry is dropped without being
    // run.
    EXPECT_EQ(optimizer().requested().size(), 2u);
}

TEST_F(CaptureArtifactsTest, TheActionDoesNothingOnceTheModelIsGone)
{
    const QUrl screen = recorded("screen.mp4");
    const auto action = app->captureFlow().saveCaptureToDesktopAction(screen, {}, std::nullopt,
                                                                      {{screen, "screen"}});
    // From here on `model` dangles, so the helpers that go through it can no longer be called.
    // Only the file itself is checked.
    app.reset();
    action(); // must not touch the destroyed model
    EXPECT_TRUE(QFile::exists(screen.toLocalFile()));
}

} // namespace
} // namespace frambolt
