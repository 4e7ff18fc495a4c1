/*
 * Judges whether a rendered picture is close enough to an expected one. The golden comparison
 * loads the expected picture from disk and passes it on to the tolerance check, which in turn
 * rests on the raw measurement of the largest channel difference and the PSNR. Every refusal apart
 * from a failed golden write is explained through the optional text pointer.
 */
#include "support/image_compare.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace frambolt::test {

ImageDifference compareImages(const QImage& actual, const QImage& expected)
{
    ImageDifference result;
    // Two null images have equal sizes, so they need the second test; either way sameSize stays
    // false and callers see a mismatch.
    if (actual.size() != expected.size() || actual.isNull())
        return result;
    result.sameSize = true;
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32);
    double squared = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const uchar*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const uchar*>(b.constScanLine(y));
        for (int i = 0; i < a.width() * 4; ++i) {
            const int d = std::abs(int(ra[i]) - int(rb[i]));
            result.maxChannelDifference = std::max(result.maxChannelDifference, d);
            squared += double(d) * d;
        }
    }
    const double mse = squared / (double(a.width()) * a.height() * 4);
    // Identical images would divide by zero here. With every channel off by 1 the mean square is 1
    // and the PSNR about 48.13 dB.
    result.psnr =
        mse == 0 ? std::numeric_limits<double>::infinity() : 10.0 * std::log10(255.0 * 255.0 / mse);
    return result;
}

bool imagesMatch(const QImage& actual, const QImage& expected, int maxChannelDifference,
                 double minPsnr, QString* why)
{
    if (maxChannelDifference >= 255 || minPsnr <= 0) {
        if (why)
            *why = QStringLiteral("a tolerance of %1 per channel or %2 dB accepts any picture")
                       .arg(maxChannelDifference)
                       .arg(minPsnr);
        return false;
    }
    const ImageDifference d = compareImages(actual, expected);
    if (!d.sameSize) {
        if (why)
            *why = QStringLiteral("size %1x%2, expected %3x%4")
                       .arg(actual.width())
                       .arg(actual.height())
                       .arg(expected.width())
                       .arg(expected.height());
        return false;
    }
    // Either limit is enough. With limits of 2 and 40 dB, a 100x100 picture with one channel off
    // by 100 fails the first but has a mean square of 10000 / 40000 = 0.25, about 54 dB, and
    // passes.
    if (d.maxChannelDifference <= maxChannelDifference || d.psnr >= minPsnr)
        return true;
    if (why)
        *why = QStringLiteral("max channel difference %1, PSNR %2 dB")
                   .arg(d.maxChannelDifference)
                   .arg(d.psnr, 0, 'f', 2);
    return false;
}

bool matchesGolden(const QImage& actual, const QString& goldenPath, int maxChannelDifference,
                   double minPsnr, QString* why)
{
    // In this mode nothing is compared: the result only tells whether the file was written, and
    // `why` is left alone.
    if (qEnvironmentVariableIsSet("FRAMBOLT_UPDATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(goldenPath).absolutePath());
        return actual.save(goldenPath, "PNG");
    }
    const QImage expected(goldenPath);
    if (expected.isNull()) {
        if (why)
            *why = QStringLiteral("no golden image at %1").arg(goldenPath);
        return false;
    }
    return imagesMatch(actual, expected, maxChannelDifference, minPsnr, why);
}

} // namespace frambolt::test
