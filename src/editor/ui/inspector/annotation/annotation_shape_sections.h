#pragma once

// The shape groups of the style tab: the colour section (swatches, "Custom", and "Stroke" for
// drawings and rectangles), a rectangle's fill (mode control, then its colour or media
// section), and the box rows "Width", "Height", "Corner radius" and "Container shadow".
//
// Thread contract: main thread only.

#include "editor/model/annotation_look/annotation_look_rules.h"
#include "editor/ui/inspector/annotation/annotation_tab_build.h"

#include <QUrl>

namespace frambolt {

class InspectorSegmentedStrip;

void addAnnotationColourSection(const AnnotationTabBuild& build,
                                const AnnotationStyleGroups& groups);
void addRectangleFillSection(const AnnotationTabBuild& build);
void addAnnotationBoxRows(const AnnotationTabBuild& build, const AnnotationStyleGroups& groups);

// The four fill styles as a segmented strip over `selection` (a fill style's raw value).
InspectorSegmentedStrip* makeRectFillModeControl(EditorBinding<QString> selection,
                                                 std::function<bool()> hoverSuspended,
                                                 QWidget* parent);

// A chosen file as the selected rectangle's fill: copied into the media library first (on
// the import worker), then set when it is of `style`'s kind and a rectangle is selected.
void pickRectangleFillFile(ImportController& imports, const QUrl& file,
                           AnnotationRectFillStyle style);

} // namespace frambolt
