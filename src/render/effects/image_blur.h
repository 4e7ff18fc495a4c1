#pragma once

#include <QImage>

namespace frambolt {

// Gaussian blur of standard deviation `sigma` pixels, approximated by three box passes per
// axis; pixels beyond the edges repeat the edge pixel (the picture is clamped to its extent,
// so edges do not darken). The image is converted to ARGB32 premultiplied when it is not.
// sigma <= 0 leaves the image unchanged.
//
// Thread contract: pure; callable from any thread.
QImage gaussianBlurred(const QImage& image, double sigma);

// In place, for an ARGB32 premultiplied image.
void gaussianBlurInPlace(QImage& image, double sigma);

// How many pixels beyond a picture's content gaussianBlurInPlace(sigma) can colour: pixels
// farther from any non-clear pixel stay clear, so a clear border this wide around the content
// blurs exactly as the whole picture would (0 without a blur).
int gaussianBlurReach(double sigma);

// The same blur in place for pictures on show: from sigma 6 up it is worked out on the
// picture reduced by sigma ÷ 3 (2 to 4 times) and drawn back up, which drops only detail the
// blur itself removes, at a small part of the cost. Below that it is gaussianBlurInPlace,
// with bands of a picture from 640 × 360 pixels on blurred on up to three threads of a pool
// of its own beside the caller's (those free at the time), to the same pixels.
void gaussianBlurInPlaceReduced(QImage& image, double sigma);

// The same blur of an Alpha8 image (one channel: a quarter of the work); other formats are
// left unchanged.
void gaussianBlurAlpha8InPlace(QImage& image, double sigma);

} // namespace frambolt
