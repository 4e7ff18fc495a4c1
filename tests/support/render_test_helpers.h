#pragma once

// Small readings shared by the tests of the render module and of the modules above it. Header
// only: the test support library itself does not link the render module.

#include "render/backgrounds/background_pictures.h"
#include "render/compositor/projected_image.h"

#include <QDir>
#include <QPoint>

#include <memory>

namespace frambolt::test {

// The wallpapers that ship in the source tree's resources.
inline std::shared_ptr<BackgroundPictures> shippedPictures()
{
    return std::make_shared<BackgroundPictures>(
        QStringList{QDir(qEnvironmentVariable("FRAMBOLT_SOURCE_DIR")).filePath("resources")});
}

// The coverage (0-255) of a mask at a point of the stage; 0 outside the mask.
inline int coverageAt(const CoverageMask& coverage, QPoint at)
{
    const QPoint p = at - coverage.topLeft;
    if (!coverage.mask.rect().contains(p))
        return 0;
    return coverage.mask.constScanLine(p.y())[p.x()];
}

} // namespace frambolt::test
