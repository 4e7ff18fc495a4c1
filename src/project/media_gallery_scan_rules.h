#pragma once

// The library rules a walk of thousands of files applies, in forms that read each file's
// name and date once (media_gallery_rules.h holds the rules themselves).

#include "project/media_gallery_rules.h"

#include <QString>

#include <optional>
#include <vector>

namespace frambolt::MediaGalleryRules {

// assetKind() for a bare file name ("clip.M4V").
std::optional<MediaGalleryAssetKind> assetKindOfName(const QString& fileName);
// Puts `items` in listsBefore's order.
void sortForListing(std::vector<MediaGalleryItem>& items);

} // namespace frambolt::MediaGalleryRules
