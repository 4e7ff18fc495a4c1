#pragma once

// The Animation tab: the start and timing rows the timing pane lends (its registry place
// annotationAnimationRows, left out when nothing is registered there), then the "Start
// animation" section (opacity, X, Y, blur and scale the intro starts from), the text's start
// "Delay" for a letter- or word-by-word start, and the "Animation duration".
//
// Thread contract: main thread only.

#include "editor/ui/inspector/annotation/annotation_tab_build.h"

namespace frambolt {

void addAnnotationAnimationTab(const AnnotationTabBuild& build);

} // namespace frambolt
