/*
 * Builds the rows that the inspector's tabs are made of. Each slider or colour row is created
 * under the shared parent, given its object name, registered for refresh and then added to the
 * column or to the layout passed in.
 */
#include "editor/ui/inspector/annotation/annotation_tab_build.h"

#include "editor/editor_read_port.h"
#include "editor/ui/inspector/rows/inspector_rows.h"

#include <QBoxLayout>

namespace frambolt {

QString annotationRowName(const QString& name)
{
    return QStringLiteral("annotationRow:") + name;
}

bool AnnotationTabBuild::textSelected() const
{
    // With nothing selected the comparison is false, so the geometry alone never makes this true.
    return this->reads.state().selection.selectedAnnotationID == annotation.id &&
           annotation.geometry.asText() != nullptr;
}

bool AnnotationTabBuild::htmlSelected() const
{
    // Both the tool and the geometry are tested, because a rectangle geometry by itself does not
    // tell an HTML element from another tool's rectangle.
    return this->reads.state().selection.selectedAnnotationID == annotation.id &&
           annotation.tool == EditorTool::html && annotation.geometry.asRect() != nullptr;
}

void AnnotationTabBuild::add(QWidget* widget, QVBoxLayout* into) const
{
    (into ? into : layout)->addWidget(widget);
}

InspectorSliderRow* AnnotationTabBuild::slider(const QString& title, EditorBinding<double> value,
                                               double minimum, double maximum, double reset,
                                               InspectorValueFormatter formatter, QVBoxLayout* into,
                                               const QString& name) const
{
    auto* row = new InspectorSliderRow(title, std::move(value), minimum, maximum, reset,
                                       std::move(formatter), parent);
    row->setObjectName(annotationRowName(name.isEmpty() ? title : name));
    // The refresher holds a bare pointer to the row, which the parent widget owns. The list must
    // therefore not be run once the parent has deleted its rows.
    refreshers.push_back([row] { row->refresh(); });
    add(row, into);
    return row;
}

InspectorColourRow* AnnotationTabBuild::colour(const QString& title, EditorBinding<QColor> colour,
                                               std::optional<EditorBinding<double>> opacity,
                                               QVBoxLayout* into, const QString& name) const
{
    auto* row = new InspectorColourRow(title, std::move(colour), std::move(opacity), parent);
    row->setObjectName(annotationRowName(name.isEmpty() ? title : name));
    refreshers.push_back([row] { row->refresh(); });
    add(row, into);
    return row;
}

QVBoxLayout* AnnotationTabBuild::stack(int spacing, QVBoxLayout* into) const
{
    // The column is wrapped in a widget of its own because add() takes widgets, not layouts. The
    // returned layout belongs to that holder and lives as long as it does.
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    add(holder, into);
    return column;
}

} // namespace frambolt
