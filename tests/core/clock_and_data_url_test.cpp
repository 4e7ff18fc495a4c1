/*
 * Table-driven checks of two clock formatters and of a JPEG data-URL encoder. The clock tests
 * compare exact strings, where negative and NaN input both read as zero. The picture test goes
 * full circle: it takes the encoder's text apart again with decoded() and judges the size and
 * colour of the result.
 */
#include "core/clock_text.h"
#include "core/jpeg_data_url.h"

#include <gtest/gtest.h>

#include <QImageReader>

#include <limits>

namespace frambolt {
namespace {

TEST(ElapsedClockText, MinutesUnderAnHourHoursFromThere)
{
    // The fraction is cut, not rounded: 59.9 reads 0:59. 3723 is 3600 + 2 * 60 + 3.
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"},           {59.9, "0:59"},
        {245, "4:05"},         {3599, "59:59"},
        {3600, "1:00:00"},     {3723, "1:02:03"},
        {-4, "0:00"},          {std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {360000, "100:00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(elapsedClockText(seconds), text) << seconds;
}

TEST(RoundedClockTime, RoundsToTheHundredthWithUnboundedMinutes)
{
    // Rounding comes before the split into minutes: 59.996 becomes 60.00 and so 1:00.00, not
    // 0:60.00.
    const std::pair<double, const char*> cases[] = {
        {0, "0:00.00"},      {-3, "0:00.00"},
        {65.5, "1:05.50"},   {3725.25, "62:05.25"},
        {59.996, "1:00.00"}, {600, "10:00.00"},
        {0.005, "0:00.01"},  {std::numeric_limits<double>::quiet_NaN(), "0:00.00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(roundedClockTime(seconds), text) << seconds;
}

QImage decoded(const QString& url)
{
    const QString prefix = "data:image/jpeg;base64,";
    if (!url.startsWith(prefix))
        return {};
    return QImage::fromData(QByteArray::fromBase64(url.mid(prefix.size()).toLatin1()), "JPEG");
}

TEST(JpegDataURL, ScalesTheLongEdgeDownAndKeepsSmallerPicturesWhole)
{
    QImage wide(4000, 3000, QImage::Format_RGB32);
    wide.fill(QColor(200, 40, 40));
    // 4000 shrinks to 960 by 0.24, and 3000 * 0.24 gives 720. A refusal becomes an empty string,
    // which decoded() turns into a null image, so the size check reports it.
    const QImage scaled = decoded(jpegDataURL(wide, 960).value_or(QString()));
    EXPECT_EQ(scaled.size(), QSize(960, 720));
    // JPEG is lossy, hence the tolerance.
    EXPECT_NEAR(scaled.pixelColor(480, 360).red(), 200, 6);

    QImage small(300, 200, QImage::Format_ARGB32);
    small.fill(Qt::transparent);
    const QImage kept = decoded(jpegDataURL(small, 960).value_or(QString()));
    EXPECT_EQ(kept.size(), QSize(300, 200));
    EXPECT_GT(kept.pixelColor(10, 10).lightness(), 240) << "transparency lies on white";

    EXPECT_FALSE(jpegDataURL(QImage(), 960));
    EXPECT_FALSE(jpegDataURL(wide, 0));
}

} // namespace
} // namespace frambolt
