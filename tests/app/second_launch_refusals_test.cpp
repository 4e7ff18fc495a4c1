// Files a second launch hands to the running copy that cannot be opened (a 0-byte project, a
// movie that holds only sound) are refused with a dialog that names the file, whatever is on
// screen when they arrive: an editor in front, an earlier refusal still up, or after a refusal
// was dismissed with the keyboard. The later launch is a process of its own; real windows
// under Xvfb and the tests' window manager.
#include "app/windows/shell/application_shell.h"
#include "app/windows/shell/single_instance.h"
#include "app/windows/shell/window_navigator.h"
#include "alert_test_support.h"
#include "app_model_test_support.h"

#include "support/event_loop_waits.h"
#include "support/fixtures.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "support/window_manager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

class SecondLaunchRefusalsTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        options.services.auth = [] { return std::make_unique<SilentAuthStateSource>(); };
        shell = std::make_unique<ApplicationShell>(std::move(options));
        shell->model().accountSession().applyAuthState(
            {FramboltAuthStatus::signedIn(),
             FramboltAuthenticatedUser{"uid-1", "ada@example.test", {}}, FramboltUserProfile{}});
        ASSERT_TRUE(instance.start({}) == SingleInstance::Role::primary);
        QObject::connect(&instance, &SingleInstance::filesReceived, shell.get(),
                         [this](const QStringList& files) { shell->handleLaunchRequest(files); });

        ASSERT_TRUE(QDir().mkpath(home.filePath("in")));
        QFile(home.filePath("in/empty.zel")).open(QIODevice::WriteOnly);
        ASSERT_TRUE(test::generateTone(home.filePath("in/audioonly.mp4")));
        ASSERT_TRUE(test::generateVideo(home.filePath("in/good.mp4")));
    }
    void TearDown() override { shell.reset(); }

    // A later launch, a process of its own, hands `name` (in the "in" folder) over.
    void launchWith(const QString& name)
    {
        QProcess child;
        child.start(test::helperProgram(QStringLiteral("single_instance_child")),
                    {instanceName, "open", home.filePath("in/" + name)});
        ASSERT_TRUE(test::waitFor([&] { return child.state() == QProcess::NotRunning; }, 15000));
        ASSERT_EQ(child.exitCode(), 0);
    }
    // The refusal on top that names `name`, once it shows.
    QDialog* refusalNaming(const QString& name)
    {
        QDialog* found = nullptr;
        test::waitFor([&] {
            found = test::shownDialog();
            return found && found->isActiveWindow() && test::shownText(*found).contains(name);
        });
        return found && test::shownText(*found).contains(name) ? found : nullptr;
    }

    // Managing the display before the first window shows, as openbox does for the user.
    test::WindowManager manager;
    const QString instanceName =
        QStringLiteral("frambolt-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance instance{instanceName};
    std::unique_ptr<ApplicationShell> shell;
};

TEST_F(SecondLaunchRefusalsTest, EachRefusalShowsOverWhatIsInFront)
{
    // An editor in front.
    launchWith("good.mp4");
    ASSERT_TRUE(test::waitFor([&] { return !shell->navigator().editorWindows().empty(); }));
    QWidget* editor = shell->navigator().editorWindows().front();
    ASSERT_TRUE(test::waitFor([&] { return editor->isActiveWindow(); }));

    launchWith("empty.zel");
    QDialog* first = refusalNaming("empty.zel");
    ASSERT_NE(first, nullptr) << "no refusal of empty.zel over the editor";
    EXPECT_TRUE(test::shownText(*first).startsWith("Open Project Failed: "));

    // One still up: the next waits for it, then shows.
    launchWith("audioonly.mp4");
    test::spinEventLoop(300);
    EXPECT_EQ(test::shownDialog(), first);
    test::answer(*first);
    QDialog* second = refusalNaming("audioonly.mp4");
    ASSERT_NE(second, nullptr) << "the refusal that waited never showed";
    EXPECT_EQ(test::shownText(*second), "Cannot Open File: audioonly.mp4: it holds no video");

    // Dismissed with the keyboard (real key presses to the focused window), as a user does:
    // the refusals after it still show.
    test::pressKeys("Escape");
    ASSERT_TRUE(test::waitFor([&] { return test::shownDialog() == nullptr; }));
    for (const char* name : {"empty.zel", "audioonly.mp4"}) {
        launchWith(name);
        QDialog* again = refusalNaming(name);
        ASSERT_NE(again, nullptr) << "no refusal of " << name << " after a dismissed one";
        test::pressKeys("Return");
        ASSERT_TRUE(test::waitFor([&] { return test::shownDialog() == nullptr; }));
    }
    EXPECT_EQ(shell->navigator().editorWindows().size(), 1u);
}

} // namespace
} // namespace frambolt
