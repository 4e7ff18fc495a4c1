// Where the application's HTML renderer finds its pieces, run from this build tree, which
// stages the checkout's resources as an installation has them (scripts/run starts a build
// tree's program the same way): the shipped script and the pinned browser driver in the
// resource folders, Debian's Chromium and Node.js, and a real page rendered with them.

#include "app/windows/editor/text_render_services.h"

#include "support/fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

TEST(ApplicationHTMLRenderer, FindsItsScriptAndDriverInItsResourceFoldersAsAnInstallationDoes)
{
    const ChromiumHTMLRendererLocations locations = applicationHTMLRendererLocations();
    const QString scripts = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                            "/../share/frambolt/resources/scripts");
    const QString driver = scripts + "/node_modules/playwright-core/index.mjs";
    EXPECT_TRUE(locations.scriptCandidates.contains(scripts + "/render_html_snapshot.mjs"));
    EXPECT_TRUE(locations.playwrightEntryCandidates.contains(driver));
    // Nothing is looked for relative to the folder the program was started from.
    for (const QString& path : locations.scriptCandidates + locations.playwrightEntryCandidates)
        EXPECT_TRUE(QDir::isAbsolutePath(path)) << path.toStdString();

    if (!QFileInfo::exists(test::sourceTreePath(".cache/npm/node_modules/playwright-core")) ||
        !QFileInfo::exists(locations.chromium))
        GTEST_SKIP() << "Chromium or the pinned playwright-core is missing: run scripts/setup";
    EXPECT_TRUE(QFileInfo::exists(driver)) << "scripts/setup links the driver there";
    ChromiumHTMLRendererService service(locations);
    const auto page = service.renderSnapshot(
        "<div style=\"width:100%;height:100%;background:#ff0000\"></div>", {40, 20}, 1, 60);
    ASSERT_TRUE(page) << service.failureReason().toStdString();
    EXPECT_EQ(page->size(), QSize(40, 20));
    EXPECT_EQ(QColor(page->pixel(20, 10)), QColor(255, 0, 0));
}

} // namespace
} // namespace frambolt
