/*
 * Checks how an HTML annotation becomes a full document, how its snapshot is keyed in the cache,
 * and how its text is drawn when no browser picture is available. The document tests compare whole
 * strings, so a change to one space in the wrapper fails them. The drawing test measures the
 * painted pixels instead, which leaves the exact glyphs free.
 */
#include "render/text/html_annotation_snapshot.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// An expected document is this part, an optional font rule for the body, kTail, the fragment and
// kEnd. The split falls inside the braces of the body rule.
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
    // A blank fragment gets a placeholder element, so the box is not empty.
    EXPECT_EQ(normalizedHTMLAnnotationDocument(" \n\t"),
              kHead + kTail +
                  "<div style='font: 600 20px -apple-system, SF Pro Display, Inter, sans-serif; "
                  "color: white;'>HTML Element</div>" +
                  kEnd);
    // A size of 5 is raised to 8 and written with one decimal; 15.5 below passes unchanged.
    EXPECT_EQ(normalizedHTMLAnnotationDocument("<p>x</p>", 5),
              kHead +
                  "font: 8.0px -apple-system, SF Pro Display, Inter, sans-serif; color: #FFFFFF;" +
                  kTail + "<p>x</p>" + kEnd);
    EXPECT_EQ(normalizedHTMLAnnotationDocument("<p>x</p>", 15.5),
              kHead +
                  "font: 15.5px -apple-system, SF Pro Display, Inter, sans-serif; color: "
                  "#FFFFFF;" +
                  kTail + "<p>x</p>" + kEnd);
    // Without a font size the rule stays empty: the two spaces are the end of kHead and the start
    // of kTail.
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
    // Size and scale are written in hundredths: 320 becomes 32000 and a scale of 2 becomes 200. A
    // scale of 0.5 is raised to 1, hence 100 below.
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
    // Each bound starts at the opposite edge, so the first painted pixel sets it. If nothing is
    // painted, lastY - firstY is -240 and the line check fails.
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
    // A fragment without text leaves nothing to draw, so there is no image rather than an empty
    // one.
    EXPECT_FALSE(htmlFallbackTextImage("<img src=\"x.png\">", {200, 120}, 15, {6, 5}, 8, 1));
}

} // namespace
} // namespace frambolt
