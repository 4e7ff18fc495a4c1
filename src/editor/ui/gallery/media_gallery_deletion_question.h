#pragma once

// The question before a library file goes to the Trash, asked by the drawer's cards and the
// preview sheet alike. True when the user chose Delete.
//
// Thread contract: main thread only.

#include "project/media_gallery_rules.h"

class QWidget;

namespace frambolt {

bool confirmMediaGalleryDeletion(const MediaGalleryItem& item, QWidget* parent);

} // namespace frambolt
