#pragma once

// The style tab of the annotation inspector: the shape groups of drawings, rectangles, blur
// boxes and highlights, the box rows and code editor of an HTML element, and the whole text
// block of a text annotation or caption (content, presets, stroke, background, text colour,
// active word, font, alignment and container position, size, weight, spacing, shadow and
// offsets). Which groups show is annotationStyleGroups.
//
// Thread contract: main thread only.

#include "editor/ui/inspector/annotation/annotation_tab_build.h"

namespace frambolt {

void addAnnotationStyleTab(const AnnotationTabBuild& build);

// The font menu's entry text: "System" for the system-font entry, else the family.
QString annotationFontMenuTitle(const QString& option);

} // namespace frambolt
