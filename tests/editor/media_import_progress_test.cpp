// A large drop on the editor's workspace on the X display: while the copies run, the top bar
// says how far they are, and says nothing once they are done. A picture of the window in the
// middle of the drop is saved when FRAMBOLT_SCREENSHOT_DIR names a folder.

#include "editor/ui/editor_pane_registry.h"
#include "editor/ui/editor_workspace.h"
#include "editor_view_test_support.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QRegularExpression>

namespace frambolt::test {
namespace {

using MediaImportProgressTest = EditorViewTest;

TEST_F(MediaImportProgressTest, TheTopBarCountsTheFilesOfALargeDrop)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        GTEST_SKIP() << "needs the widgets application";
    // 200 short movies: each is probed before it is copied, so the drop lasts a while.
    const QString clip = home.filePath("in/clip.mp4");
    QDir().mkpath(home.filePath("in"));
    ASSERT_TRUE(generateVideo(clip, {160, 120, 10, 1, false}));
    QList<QUrl> urls;
    for (int i = 0; i < 200; ++i) {
        const QString copy =
            home.filePath(QStringLiteral("in/take-%1.mp4").arg(i, 3, 10, QChar('0')));
        ASSERT_TRUE(QFile::copy(clip, copy));
        urls.push_back(QUrl::fromLocalFile(copy));
    }
    auto view = open();
    EditorWorkspace workspace({*view, nullptr}, standardEditorPanes());
    workspace.resize(1360, 900);
    workspace.show();
    ASSERT_TRUE(waitFor([&] { return workspace.isVisible(); }));
    auto* progress = workspace.findChild<QLabel*>(QStringLiteral("editorImportProgress"));
    ASSERT_TRUE(progress);
    EXPECT_FALSE(progress->isVisible());

    QMimeData data;
    data.setUrls(urls);
    ASSERT_TRUE(view->handleEditorDrop(data));
    ASSERT_TRUE(waitFor([&] { return progress->isVisible(); }, 60000));
    EXPECT_TRUE(
        QRegularExpression("^Importing \\d+ of 200 files…$").match(progress->text()).hasMatch())
        << progress->text().toStdString();
    if (const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !dir.isEmpty())
        workspace.grab().save(QDir(dir).filePath(QStringLiteral("media_import_progress.png")));

    ASSERT_TRUE(waitFor([&] { return !progress->isVisible(); }, 120000));
    view->waitForMediaImports();
    EXPECT_EQ(screenSegments(view->state().editorTimeline).size(), 200u);
}

} // namespace
} // namespace frambolt::test
