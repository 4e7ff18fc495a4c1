// The application's "show in file manager" commands with a file manager that takes the
// requests on a real private session bus and never answers them: the command returns while
// the answer is pending, and the toast that says where the file is shows once the requests
// have timed out.

#include "app/windows/alerts/file_manager_feedback.h"
#include "app/support/test_toasts.h"
#include "app/windows/alerts/toast_service.h"

#include "support/event_loop_waits.h"
#include "support/silent_file_manager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace frambolt {
namespace {

class FileManagerFeedbackTest : public ::testing::Test {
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

// The recording's and the screenshot's "show in folder" (a file) and the captures folder's
// (a folder): each returns with its toast not yet shown and the event loop turning, and
// the toast names the folder once the file manager's silence has run out.
TEST_F(FileManagerFeedbackTest, TheToastShowsWhenTheSilentFileManagerTimesOut)
{
    const struct {
        const char* name;
        bool file;
    } cases[] = {{"reveal a file", true}, {"open a folder", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = root.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath(QStringLiteral("capture.mov"));
        QFile(file).open(QIODevice::WriteOnly);
        test::testToasts().show(QStringLiteral("Before"), 30);
        const qsizetype asked = bus->fileManager().calls().size();

        c.file ? revealFileOrSayWhere(QUrl::fromLocalFile(file), test::testToasts())
               : openFolderOrSayWhere(QUrl::fromLocalFile(folder), test::testToasts());
        bool ticked = false;
        QTimer::singleShot(0, [&] { ticked = true; });
        ASSERT_TRUE(test::waitFor([&] { return ticked; }));
        EXPECT_EQ(test::testToasts().message(), "Before");
        EXPECT_TRUE(test::waitFor([&] { return bus->fileManager().calls().size() > asked; }));

        const QString where = QStringLiteral("No file manager to show it: it is in ") +
                              QDir::toNativeSeparators(folder);
        EXPECT_TRUE(test::waitFor([&] { return test::testToasts().message() == where; }));
        EXPECT_TRUE(test::testToasts().isShowing());
    }
}

} // namespace
} // namespace frambolt
