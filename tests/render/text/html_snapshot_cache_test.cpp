// The snapshot cache's order of renders, with Debian's Chromium through the shipped script
// behind a gate (so that renders are certainly still running when the next requests come).

#include "render/text/html_snapshot_cache.h"

#include "render/text/chromium_html_renderer_service.h"
#include "support/event_loop_waits.h"
#include "support/fixtures.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

namespace frambolt {
namespace {

class GatedRenders {
public:
    GatedRenders()
        : m_service(chromiumHTMLRendererLocations(
              {test::sourceTreePath(QStringLiteral("resources"))}, test::sourceTreePath()))
    {
    }
    static bool available()
    {
        const auto locations = chromiumHTMLRendererLocations(
            {test::sourceTreePath(QStringLiteral("resources"))}, test::sourceTreePath());
        return QFileInfo::exists(locations.chromium) &&
               QFileInfo::exists(locations.playwrightEntryCandidates.last());
    }
    static HTMLSnapshotCache::Renderer renderer(std::shared_ptr<GatedRenders> self)
    {
        return [self](const QString& document, QSizeF size, double scale) {
            {
                std::unique_lock lock(self->m_mutex);
                self->m_opened.wait(lock, [&] { return self->m_open; });
            }
            return self->m_service.renderSnapshot(document, size, scale, 60);
        };
    }
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }

private:
    ChromiumHTMLRendererService m_service;
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

QString page(const char* colour)
{
    return QStringLiteral("<div style=\"width:100%;height:100%;background:%1\"></div>")
        .arg(QLatin1String(colour));
}

// Two boxes render at once; a box's requests while its render runs leave only the latest to
// follow; an export's wait for a page being rendered starts no second render of it.
TEST(HTMLSnapshotCacheTest, EachBoxRendersOnePageAtATimeAndTheLatestRequestFollows)
{
    if (!GatedRenders::available())
        GTEST_SKIP() << "Chromium or the pinned playwright-core is missing: run scripts/setup";
    const auto gate = std::make_shared<GatedRenders>();
    const auto openAtEnd = qScopeGuard([gate] { gate->open(); }); // never left waiting
    HTMLSnapshotCache cache(GatedRenders::renderer(gate));
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    const QSizeF size(40, 20);

    cache.request(first, page("#ff0000"), size, 1);
    cache.request(second, page("#00ff00"), size, 1);
    EXPECT_EQ(cache.rendersStarted(), 2);
    for (const char* colour : {"#0000ff", "#ffff00", "#ff00ff"})
        cache.request(first, page(colour), size, 1);
    cache.request(first, page("#00ffff"), size, 1);
    EXPECT_EQ(cache.rendersStarted(), 2);
    // A box whose latest request is the page already rendering has nothing to follow it.
    const QUuid third = QUuid::createUuid();
    cache.request(third, page("#101010"), size, 1);
    cache.request(third, page("#202020"), size, 1);
    cache.request(third, page("#101010"), size, 1);
    EXPECT_EQ(cache.rendersStarted(), 3);
    auto exported = std::async(std::launch::async,
                               [&] { return cache.waitForPicture(page("#ff0000"), size, 1); });

    gate->open();
    const std::optional<QImage> picture = exported.get();
    ASSERT_TRUE(picture);
    EXPECT_EQ(QColor(picture->pixel(20, 10)), QColor(255, 0, 0));
    ASSERT_TRUE(test::waitFor(
        [&] {
            return cache.lookup(page("#00ffff"), size, 1).has_value() &&
                   cache.lookup(page("#00ff00"), size, 1).has_value() &&
                   cache.lookup(page("#101010"), size, 1).has_value();
        },
        90000));
    for (const char* colour : {"#0000ff", "#ffff00", "#ff00ff", "#202020"})
        EXPECT_FALSE(cache.lookup(page(colour), size, 1)) << colour;
    EXPECT_EQ(cache.rendersStarted(), 4);
    // An export's page that nothing rendered is rendered on its own thread.
    const std::optional<QImage> grey = cache.waitForPicture(page("#202020"), size, 1);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->pixelColor(20, 10), QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(cache.rendersStarted(), 5);
}

// The pictures kept stay within the cache's bytes: the least recently used goes first.
TEST(HTMLSnapshotCacheTest, KeepsItsPicturesWithinItsByteLimit)
{
    if (!GatedRenders::available())
        GTEST_SKIP() << "Chromium or the pinned playwright-core is missing: run scripts/setup";
    const auto gate = std::make_shared<GatedRenders>();
    gate->open();
    const QSizeF size(40, 20); // 3,200 bytes a picture, about 1,200 its page
    HTMLSnapshotCache cache(GatedRenders::renderer(gate), nullptr, 12000); // two
    ASSERT_TRUE(cache.waitForPicture(page("#ff0000"), size, 1));
    ASSERT_TRUE(cache.waitForPicture(page("#00ff00"), size, 1));
    EXPECT_TRUE(cache.lookup(page("#ff0000"), size, 1)); // now the more recently used
    ASSERT_TRUE(cache.waitForPicture(page("#0000ff"), size, 1));
    EXPECT_TRUE(cache.lookup(page("#ff0000"), size, 1));
    EXPECT_FALSE(cache.lookup(page("#00ff00"), size, 1));
    EXPECT_TRUE(cache.lookup(page("#0000ff"), size, 1));
    EXPECT_EQ(cache.rendersStarted(), 3);
}

} // namespace
} // namespace frambolt
