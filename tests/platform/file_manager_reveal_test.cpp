// Revealing with a file manager that takes the requests on a real private session bus and
// never answers them (hung, or slow to start): the main thread goes on while the answer is
// pending, each request gives up after its time-out and the next way is tried, and the caller
// hears "not shown" when none worked.

#include "platform/file_manager_reveal.h"

#include "support/event_loop_waits.h"
#include "support/silent_file_manager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace frambolt {
namespace {

class FileManagerRevealTest : public ::testing::Test {
protected:
    // One bus for the suite's process: Qt keeps its first session-bus connection.
    static void SetUpTestSuite() { bus = std::make_unique<test::SilentFileManagerBus>(); }
    static void TearDownTestSuite() { bus.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(bus->isRunning()) << bus->error().toStdString();
        ASSERT_TRUE(root.isValid());
        // A desktop without folder handlers, so only the file manager could show anything.
        for (const char* name :
             {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
            saved.emplace_back(name, qgetenv(name));
            qputenv(name, root.path().toUtf8());
        }
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved)
            qputenv(name, value);
    }

    static inline std::unique_ptr<test::SilentFileManagerBus> bus;
    QTemporaryDir root;
    std::vector<std::pair<const char*, QByteArray>> saved;
};

// Both commands return while their requests wait: a zero timer posted after them fires before
// either answer is known; each then ends in "not shown" after its requests time out, the reveal
// having asked for the item and then for its folder.
TEST_F(FileManagerRevealTest, APendingAnswerLeavesTheMainThreadFree)
{
    const QString file = root.filePath(QStringLiteral("export.mp4"));
    QFile(file).open(QIODevice::WriteOnly);
    QObject context;
    std::optional<bool> revealed;
    std::optional<bool> opened;
    revealInFileManagerAsync(QUrl::fromLocalFile(file), &context,
                             [&](bool shown) { revealed = shown; });
    openFolderInFileManagerAsync(root.path(), &context, [&](bool shown) { opened = shown; });
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    ASSERT_TRUE(test::waitFor([&] { return ticked; }));
    EXPECT_FALSE(revealed.has_value());
    EXPECT_FALSE(opened.has_value());
    EXPECT_TRUE(test::waitFor([&] { return bus->fileManager().calls().size() >= 2; }));

    EXPECT_TRUE(test::waitFor([&] { return revealed && opened; }));
    EXPECT_EQ(revealed, false);
    EXPECT_EQ(opened, false);
    EXPECT_EQ(bus->fileManager().calls(), (QStringList{"ShowItems", "ShowFolders", "ShowFolders"}));
}

} // namespace
} // namespace frambolt
