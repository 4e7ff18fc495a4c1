#include "app/app_model.h"
#include "app_model_test_support.h"

#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::modelOptions;

class CaptureArtifactsTest : public test::TempHomeTest {
protected:
    std::unique_ptr<AppModel> model =
        std::make_unique<AppModel>(modelOptions(std::make_shared<MemorySecretStore>()));
    // Refers into the model's services, so it must not be used after the model has been reset.
    const VideoOptimizer& optimizer() const { return *model->services().videoOptimizationService; }

    // Creates a real file, since the tests look at which paths exist afterwards. The QFile closes
    // when it goes out of scope, so the content is written out before the URL is used.
    QUrl recorded(const QString& name)
    {
        const QString path = FileSystem::framboltOutputDirectory()->toLocalFile() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("recording");
        return QUrl::fromLocalFile(path);
    }
};

TEST_F(CaptureArtifactsTest, WithoutADesktopTheCaptureStaysWhereItWasRecorded)
{
    const QString desktop = FileSystem::userDesktopDirectory().toLocalFile();
    QDir(desktop).removeRecursively(); // the temporary home makes one, as a desktop session does
    ASSERT_FALSE(QFileInfo::exists(desktop));
    const QUrl screen = recorded("screen.mp4");
    const QUrl camera = recorded("camera.mov");
    const std::vector<RecordingOptimizationTarget> targets = {{screen, "screen"},
                                                              {camera, "camera"}};
    // The call returns an action, and the trailing parentheses run it at once. The requests are
    // read straight afterwards, so they must be recorded before the action returns.
    model->saveCaptureToDesktopAction(screen, {camera}, std::nullopt, targets)();

    EXPECT_EQ(model->recordingState().latestCaptureURL, screen);
    const std::vector<std::pair<QUrl, QString>> expected = {{screen, "screen"}, {camera, "camera"}};
    EXPECT_EQ(optimizer().requested, expected);
    EXPECT_TRUE(QFile::exists(screen.toLocalFile()));
    bool logged = false;
    // Matching the end of the line skips the time stamp in front, and searching every line leaves
    // the message's position open.
    for (const QString& line : model->logs())
        logged |=
            line.endsWith("Failed to resolve Desktop directory for unattended capture fallback.");
    EXPECT_TRUE(logged);
}

TEST_F(CaptureArtifactsTest, SavingMovesTheCaptureAndFollowsItWithTheTargets)
{
    const QString desktop = FileSystem::userDesktopDirectory().toLocalFile();
    ASSERT_TRUE(QDir().mkpath(desktop));
    QFile taken(desktop + "/screen.mp4"); // a name already in use on the Desktop
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    const QUrl screen = recorded("screen.mp4");
    const QUrl camera = recorded("camera.mov");
    // Set to the old location first, so the later check proves that the latest capture follows the
    // file to its new name.
    model->setLatestCaptureURL(screen);

    // The targets still name the recorded paths, with the screen listed twice. The requests must
    // carry the moved paths instead.
    model->saveCaptureToDesktopAction(
        screen, {camera}, std::nullopt,
        {{screen, "screen"}, {screen, "screen"}, {camera, "camera"}})();

    // Only the clashing name gets a suffix: screen.mp4 becomes screen-2.mp4, while camera.mov is
    // free and keeps its name.
    const QUrl savedScreen = QUrl::fromLocalFile(desktop + "/screen-2.mp4");
    const QUrl savedCamera = QUrl::fromLocalFile(desktop + "/camera.mov");
    EXPECT_EQ(model->recordingState().latestCaptureURL, savedScreen);
    EXPECT_TRUE(QFile::exists(savedScreen.toLocalFile()));
    EXPECT_FALSE(QFile::exists(screen.toLocalFile()));
    // The same file is optimised once.
    const std::vector<std::pair<QUrl, QString>> expected = {{savedScreen, "screen"},
                                                            {savedCamera, "camera"}};
    EXPECT_EQ(optimizer().requested, expected);
    // The newest line comes first in the log, so the camera, last in the targets, is at the front.
    EXPECT_TRUE(model->logs().front().contains("Starting background optimization for camera "
                                               "recording: camera.mov"));
}

TEST_F(CaptureArtifactsTest, OptimisationFollowsThePreference)
{
    model->setCapturePreference(&CapturePreferences::optimizeVideoAfterRecording, false);
    // The file exists, so an empty request list comes from the preference and not from a missing
    // recording.
    model->scheduleBackgroundRecordingOptimizations({{recorded("a.mp4"), "screen"}});
    EXPECT_TRUE(optimizer().requested.empty());
}

TEST_F(CaptureArtifactsTest, TheActionDoesNothingOnceTheModelIsGone)
{
    const QUrl screen = recorded("screen.mp4");
    // The action is kept rather than run, so that it outlives the model it was made from. The
    // recording staying in place shows that the late call moved nothing.
    const auto action =
        model->saveCaptureToDesktopAction(screen, {}, std::nullopt, {{screen, "screen"}});
    model.reset();
    action(); // must not touch the destroyed model
    EXPECT_TRUE(QFile::exists(screen.toLocalFile()));
}

} // namespace
} // namespace frambolt
