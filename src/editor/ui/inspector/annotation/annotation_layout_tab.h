#pragma once

// The Layout tab of a text annotation or caption: its cell on the 5 × 5 position board, width
// and height with automatic fit, padding, bottom margin and what it is measured from, corner
// radius and container shadow. Empty unless the selection is a text annotation.
//
// Thread contract: main thread only.

#include "editor/ui/inspector/annotation/annotation_tab_build.h"

namespace frambolt {

void addAnnotationLayoutTab(const AnnotationTabBuild& build);

} // namespace frambolt
