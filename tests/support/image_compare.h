#pragma once

#include <QImage>
#include <QString>

namespace frambolt::test {

struct ImageDifference {
    bool sameSize = false;
    int maxChannelDifference = 0; // 0…255 over every channel of every pixel
    double psnr = 0;              // decibels; infinity when identical
};

// Compares two images channel by channel after converting both to ARGB32.
ImageDifference compareImages(const QImage& actual, const QImage& expected);

// True when the images have the same size and either every channel differs by at most
// maxChannelDifference or the PSNR is at least minPsnr. `why` says what failed. A tolerance
// that any picture of the size meets (a channel difference of 255 or more, a PSNR of 0 dB or
// less) is refused: the comparison then fails. To compare by PSNR alone, use compareImages.
bool imagesMatch(const QImage& actual, const QImage& expected, int maxChannelDifference,
                 double minPsnr, QString* why = nullptr);

// Compares against a golden PNG; when FRAMBOLT_UPDATE_GOLDEN is set, writes it instead.
bool matchesGolden(const QImage& actual, const QString& goldenPath, int maxChannelDifference,
                   double minPsnr, QString* why = nullptr);

} // namespace frambolt::test
