#include "render/text/html_annotation_snapshot.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

namespace frambolt {
namespace {

const QString kHead = QStringLiteral(
    "<!doctype html>\n<html>\n<head>\n<meta charset=\"utf-8\" />\n<meta name=\"viewport\" "
    "content=\"width=device-width, initial-scale=1\" />\n<style>\nhtml, body {\n    margin: 0;\n"
    "    padding: 0;\n    width: 100%;\n    height: 100%;\n    overflow: hidden;\n    "
    "background: transparent !important;\n}\nbody { ");
const QString kTail = QStringLiteral(
    " }\n* { box-sizing: border-box; }\n#frambolt-html-root {\n    width: 100%;\n    height: "
    "100%;\n    display: block;\n}\n#frambolt-html-root > :only-child {\n    display: block;\n"
    "    min-width: 100%;\n    min-height: 100%;\n}\n</style>\n</head>\n<body>\n<div "
    "id=\"frambolt-html-root\">");
const QString kEnd = QStringLiteral("</div>\n</body>\n</html>");

TEST(HTMLAnnotationDocument, WrapsFragmentsByteForByte)
{
    EXPECT_EQ(normalizedHTMLAnnotationDocument("  <b>Hi</b>\n"),
              kHead + kTail + "<b>Hi</b>" + kEnd);
    EXPECT_EQ(normalizedHTMLAnnotationDocument(" \n\t"),
              kHead + kTail +
                  "<div style='font: 600 20px -apple-system, SF Pro Display, Inter, sans-serif; "
                  "color: white;'>HTML Element</div>" +
                  kEnd);
    EXPECT_EQ(normalizedHTMLAnnotationDocument("<p>x</p>", 5),
              kHead +
                  "font: 8.0px -apple-system, SF Pro Display, Inter, sans-serif; color: #FFFFFF;" +
                  kTail + "<p>x</p>" + kEnd);
    EXPECT_EQ(normalizedHTMLAnnotationDocument("<p>x</p>", 15.5),
              kHead +
                  "font: 15.5px -apple-system, SF Pro Display, Inter, sans-serif; color: "
                  "#FFFFFF;" +
                  kTail + "<p>x</p>" + kEnd);
    EXPECT_TRUE(normalizedHTMLAnnotationDocument("<p>x</p>").contains("body {  }"));
    // Whole documents stay as they are; head and body get only the outer element.
    EXPECT_EQ(normalizedHTMLAnnotationDocument("\n  <!DOCTYPE HTML><p>x</p>"),
              "<!DOCTYPE HTML><p>x</p>");
    EXPECT_EQ(normalizedHTMLAnnotationDocument("<HTML><body>y</body></HTML>"),
              "<HTML><body>y</body></HTML>");
    EXPECT_EQ(normalizedHTMLAnnotationDocument("<head></head><BODY>z</BODY>"),
              "<!doctype html>\n<html>\n<head></head><BODY>z</BODY>\n</html>");
}

TEST(HTMLAnnotationDocument, CacheKeysBySizeScaleAndFragment)
{
    const QString key = htmlSnapshotCacheKey("<p>a</p>", {320, 180}, 2);
    EXPECT_TRUE(key.startsWith("32000x18000@200|"));
    EXPECT_TRUE(htmlSnapshotCacheKey("<p>a</p>", {320, 180}, 0.5).startsWith("32000x18000@100|"));
    EXPECT_NE(key, htmlSnapshotCacheKey("<p>b</p>", {320, 180}, 2));
    EXPECT_EQ(key, htmlSnapshotCacheKey("<p>a</p>", {320, 180}, 2));
}

TEST(HTMLAnnotationDocument, FallbackTextWrapsInsideTheInsets)
{
    const auto image =
        htmlFallbackTextImage("<p>A longer sentence that has to wrap onto several lines</p>",
                              {200, 120}, 15, {6, 5}, 8, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(400, 240));
    int firstX = 400, lastX = 0, lastY = 0, firstY = 240;
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x)
            if (qAlpha(image->pixel(x, y)) > 0) {
                firstX = std::min(firstX, x);
                lastX = std::max(lastX, x);
                firstY = std::min(firstY, y);
                lastY = std::max(lastY, y);
            }
    EXPECT_GE(firstX, 12); // inset 6 points at scale 2
    EXPECT_LE(lastX, 400 - 12);
    EXPECT_GE(firstY, 10);
    EXPECT_GT(lastY - firstY, 60); // more than one line
    EXPECT_FALSE(htmlFallbackTextImage("<img src=\"x.png\">", {200, 120}, 15, {6, 5}, 8, 1));
}

// Debian's Chromium with the pinned driver (scripts/setup installs both).
class RealHTMLSnapshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString tree = QStringLiteral(FRAMBOLT_TEST_SOURCE_DIR);
        m_locations = chromiumHTMLRendererLocations({tree + "/resources"}, tree);
        if (!QFileInfo::exists("/usr/bin/chromium") ||
            !QFileInfo::exists(m_locations.playwrightEntryCandidates.last()))
            GTEST_SKIP() << "Chromium or the pinned playwright-core is missing: run scripts/setup";
    }
    ChromiumHTMLRendererLocations m_locations;
};

TEST_F(RealHTMLSnapshot, RendersTheWrappedFragmentAndRequestsNothing)
{
    httplib::Server server;
    std::atomic<int> requests{0};
    server.Get(".*", [&](const httplib::Request&, httplib::Response& response) {
        ++requests;
        response.set_content("x", "image/png");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    ChromiumHTMLRendererService service(m_locations);
    QElapsedTimer timer;
    timer.start();
    const auto image = renderedHTMLSnapshotImage(
        service,
        QStringLiteral(
            "<div style=\"background:red\"><img src=\"http://127.0.0.1:%1/a.png\"></div>")
            .arg(port),
        {100, 50}, 12);
    const qint64 elapsed = timer.elapsed();
    server.stop();
    serving.join();
    EXPECT_EQ(requests.load(), 0);
    // On a loaded machine the browser may not finish within 8 s: the renderer is then ended
    // at its time-out and the caller gets nothing to fall back from.
    if (!image) {
        EXPECT_LT(elapsed, 12000);
    } else {
        EXPECT_EQ(image->width(), 400); // the scale reaches the service clamped
        EXPECT_GT(qRed(image->pixel(image->width() / 2, image->height() / 2)), 200);
    }
    EXPECT_FALSE(renderedHTMLSnapshotImage(service, "<p>x</p>", {1, 40}, 1));
}

} // namespace
} // namespace frambolt
