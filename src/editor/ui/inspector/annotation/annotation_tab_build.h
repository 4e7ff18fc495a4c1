#pragma once

// What the annotation inspector's tab builders share: the editor, the annotation shown, the
// column they add their rows to and the refreshes they register. Rows carry object names
// ("annotationRow:<name>") so the window tests and screenshots can find them.
//
// Thread contract: main thread only.

#include "editor/model/bindings/editor_pane_bindings.h"
#include "editor/model/canvas/editor_annotation.h"
#include "editor/ui/inspector/annotation/annotation_pane_parts.h"
#include "editor/ui/inspector/rows/inspector_value_text.h"

#include <QString>

#include <optional>

class QVBoxLayout;
class QWidget;

namespace frambolt {

class CaptionsController;
class EditorReadPort;
class ImportController;
class InspectorBindingsController;
class WorkspaceController;
class InspectorColourRow;
class InspectorSliderRow;
struct InspectorPaneContext;

struct AnnotationTabBuild {
    const EditorReadPort& reads;
    InspectorBindingsController& bindings;
    CaptionsController& captions;
    ImportController& imports;
    WorkspaceController& workspace;
    InspectorPaneContext& context; // the lent blocks are built from it
    const EditorAnnotation& annotation;
    QWidget* parent;     // owns what is added
    QVBoxLayout* layout; // the column, 14 points between its children
    annotation_pane::Refreshers& refreshers;

    // The selection is this annotation with text geometry (captions included).
    bool textSelected() const;
    // The selection is this annotation, an HTML element with rectangle geometry.
    bool htmlSelected() const;

    // Adds a row to the column (or to `into` when given).
    void add(QWidget* widget, QVBoxLayout* into = nullptr) const;
    // A slider row named `name` (its title unless told), refreshed with the tab.
    InspectorSliderRow* slider(const QString& title, EditorBinding<double> value, double minimum,
                               double maximum, double reset, InspectorValueFormatter formatter,
                               QVBoxLayout* into = nullptr, const QString& name = {}) const;
    // A colour row, with an opacity slider when `opacity` is given.
    InspectorColourRow* colour(const QString& title, EditorBinding<QColor> colour,
                               std::optional<EditorBinding<double>> opacity,
                               QVBoxLayout* into = nullptr, const QString& name = {}) const;
    // A vertical stack (leading, `spacing` points) added to the column.
    QVBoxLayout* stack(int spacing, QVBoxLayout* into = nullptr) const;
};

// The object name of a row: "annotationRow:" and its name.
QString annotationRowName(const QString& name);

} // namespace frambolt
