// A large drop on the editor window on the X display: while the copies run, the top bar says
// how far they are, and says nothing once they are done. A picture of the window while it
// counts is saved when FRAMBOLT_SCREENSHOT_DIR names a folder.

#include "editor/ui/editor_pane_registry.h"
#include "editor/ui/shell/editor_workspace.h"
#include "editor/support/editor_view_test_support.h"
#include "project/timeline_queries.h"
#include "support/event_loop_waits.h"
#include "editor/import/import_controller.h"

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
    QDir().mkpath(home.filePath("in"));
    QList<QUrl> urls;
    for (int i = 0; i < 200; ++i) {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 360 / 200, 200, 220));
        const QString path = home.filePath(QStringLiteral("in/shot-%1.png").arg(i));
        ASSERT_TRUE(picture.save(path));
        urls.push_back(QUrl::fromLocalFile(path));
    }
    // 200 small pictures are copied well within the half second after which the editor
    // starts counting; this one counts from the first file on.
    FramboltEditorView::Options options;
    options.clock = [this] { return now; };
    options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
        QDir().mkpath(projectsDir);
        return QUrl::fromLocalFile(projectsDir);
    };
    options.mediaImportProgressDelay = std::chrono::milliseconds(0);
    FramboltEditorView view(session, settings, options);
    view.openProjectFileOnAppear();
    EditorWorkspace window({view, nullptr}, standardEditorPanes());
    window.resize(1360, 900);
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.isVisible(); }));
    auto* progress = window.findChild<QLabel*>(QStringLiteral("editorImportProgress"));
    ASSERT_TRUE(progress);
    EXPECT_FALSE(progress->isVisible());

    // The line is looked at each time the top bar has been brought up to date, so even a
    // quick import cannot show it between two looks; the window is pictured the first time.
    QStringList shown;
    QImage picture;
    QObject::connect(&view, &FramboltEditorView::changed, &window, [&](EditorChange change) {
        if (!change.beyondTime() || !progress->isVisible())
            return;
        if (shown.isEmpty() || shown.back() != progress->text())
            shown.push_back(progress->text());
        if (picture.isNull())
            picture = window.grab().toImage();
    });
    QMimeData data;
    data.setUrls(urls);
    ASSERT_TRUE(view.controllers().imports().handleEditorDrop(data));
    ASSERT_TRUE(waitFor([&] { return !shown.isEmpty(); }, 60000));
    view.controllers().imports().waitForMediaImports();
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(screenSegments(view.state().editorTimeline).size(), 200u);

    // "Importing N of 200 files…", N counting up from the second file to the last.
    const QRegularExpression line("^Importing (\\d+) of 200 files…$");
    int last = 1;
    for (const QString& text : shown) {
        const auto match = line.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        const int n = match.captured(1).toInt();
        EXPECT_GT(n, last);
        EXPECT_LE(n, 200);
        last = n;
    }
    ASSERT_FALSE(picture.isNull());
    if (const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !dir.isEmpty()) {
        EXPECT_TRUE(picture.save(QDir(dir).filePath(QStringLiteral("media_import_progress.png"))));
    }
}

} // namespace
} // namespace frambolt::test
