// "Open last project" before anything was recorded, on a desktop where nothing opens folders:
// a file manager that takes the requests on a real private session bus and never answers,
// and no application that claims folders. The command opens the captures folder, and where
// that cannot happen it says where the folder is instead of doing nothing.
#include "app/windows/shell/application_shell.h"

#include "app/windows/alerts/toast_service.h"
#include "app/support/app_model_test_support.h"
#include "app/support/recording_test_support.h"
#include "project/file_system.h"

#include "support/event_loop_waits.h"
#include "support/silent_file_manager.h"
#include "support/temp_home.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace frambolt {
namespace {

class OpenLastProjectTest : public test::TempHomeTest {
protected:
    // One bus for the suite's process: Qt keeps its first session-bus connection.
    static void SetUpTestSuite() { bus = std::make_unique<test::SilentFileManagerBus>(); }
    static void TearDownTestSuite() { bus.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(bus->isRunning()) << bus->error().toStdString();
        // No application claims folders: the system's lists are out of reach too.
        for (const char* name : {"XDG_CONFIG_DIRS", "XDG_DATA_DIRS"}) {
            saved.emplace_back(name, qgetenv(name));
            qputenv(name, home.path().toUtf8());
        }
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        options.services.give<AuthStateSource>(
            [] { return std::make_unique<SilentAuthStateSource>(); });
        shell = std::make_unique<ApplicationShell>(std::move(options));
        test::signInForShortRecordings(shell->model());
    }
    void TearDown() override
    {
        shell.reset();
        for (const auto& [name, value] : saved)
            qputenv(name, value);
    }

    QAction* menuItem(const QString& title)
    {
        emit shell->menu().aboutToShow();
        for (QAction* action : shell->menu().actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }
    int logCount(const QString& fragment) const
    {
        return int(shell->model().appLog().logs().filter(fragment).size());
    }

    static inline std::unique_ptr<test::SilentFileManagerBus> bus;
    std::vector<std::pair<const char*, QByteArray>> saved;
    std::unique_ptr<ApplicationShell> shell;
};

TEST_F(OpenLastProjectTest, WithNothingRecordedAndNothingToOpenFoldersItSaysWhereTheCapturesAre)
{
    ASSERT_FALSE(shell->flows().captureFlow().recordingState().latestCaptureURL);
    const auto media = FileSystem::framboltMediaDirectory();
    ASSERT_TRUE(media);
    const QString folder = QDir::toNativeSeparators(media->toLocalFile());
    QAction* open = menuItem(QStringLiteral("Open last project"));
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->isEnabled());
    const qsizetype asked = bus->fileManager().calls().size();
    open->trigger();
    EXPECT_EQ(logCount(QStringLiteral("No recent project asset. Opening captures folder.")), 1);
    EXPECT_TRUE(test::waitFor([&] { return bus->fileManager().calls().size() > asked; }));
    EXPECT_TRUE(test::waitFor([&] {
        return shell->toasts().isShowing() &&
               shell->toasts().message().contains(folder);
    })) << shell->toasts().message().toStdString();
}

} // namespace
} // namespace frambolt
