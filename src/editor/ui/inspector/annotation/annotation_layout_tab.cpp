/*
 * Builds the rows that place and size a text annotation, top to bottom in one pass. Each control
 * is tied to a binding from the typography or shapes group. The position board and the margin
 * anchor are wired by hand: a click writes to the binding, and a refresher copies the binding's
 * value back into the control when the editor changes. Both lambdas capture the binding by value,
 * so it outlives this function.
 */
#include "editor/ui/inspector/annotation/annotation_layout_tab.h"

#include "editor/ui/inspector/layout/general_segmented_control.h"
#include "editor/ui/inspector/layout/position_picker_widget.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "render/text/text_defaults.h"
#include "editor/bindings/inspector_bindings_controller.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

namespace frambolt {

void addAnnotationLayoutTab(const AnnotationTabBuild& b)
{
    // Returning here leaves the tab's column empty, without an error.
    if (!b.textSelected())
        return;
    InspectorBindingsController& bindings = b.bindings;
    TextTypographyBindings& typography = bindings.typography();
    RectangleBindings& shapes = bindings.shapes();

    QVBoxLayout* position = b.stack(8);
    auto* board = new PositionPickerWidget(QStringLiteral("Position"), b.parent);
    board->setObjectName(annotationRowName(QStringLiteral("Position")));
    auto cell = typography.selectedAnnotationTextPositionBinding();
    board->setSelection(cell.get());
    // The board is also the connection's context object, so the connection ends with it. Picking
    // the cell that is already set writes nothing.
    QObject::connect(board, &PositionPickerWidget::positionPicked, board,
                     [cell](PositionGridPlacement placement) {
                         if (cell.get() != placement)
                             cell.set(placement);
                     });
    // Runs on each follow() that does not rebuild the tab, so the board is touched only when its
    // cell differs from the binding's.
    b.refreshers.push_back([board, cell] {
        if (board->selection() != cell.get())
            board->setSelection(cell.get());
    });
    b.add(board, position);
    b.add(annotation_pane::divider(b.parent));

    const auto percent = [](double v) { return wholeNumberValueText(v) + u'%'; };
    InspectorSliderRow* width = b.slider(
        QStringLiteral("Width"), shapes.selectedAnnotationWidthBinding(), 1, 100, 50, percent);
    // The row now has two bindings, one for the percentage and one for the automatic fit; "Height"
    // below is set up the same way.
    width->setAutoBinding(QStringLiteral("Auto"),
                          typography.selectedAnnotationTextFitsWidthBinding());
    InspectorSliderRow* height = b.slider(
        QStringLiteral("Height"), shapes.selectedAnnotationHeightBinding(), 1, 100, 50, percent);
    height->setAutoBinding(QStringLiteral("Auto"),
                           typography.selectedAnnotationTextFitsHeightBinding());
    b.slider(QStringLiteral("Padding"), typography.selectedAnnotationTextPaddingBinding(), 0, 48,
             TextAnnotationDefaults::captionPadding, wholeNumberValueText);
    // Unlike the padding, the margin may be negative, with a range symmetric around 0. Its default
    // is worked out from this annotation's serialized form when the tab is built, not taken from a
    // constant.
    b.slider(QStringLiteral("Margin"), typography.selectedAnnotationTextBottomMarginBinding(), -240,
             240, defaultTextBottomMargin(serializeAnnotation(b.annotation)), wholeNumberValueText);

    auto anchor = typography.selectedAnnotationTextBottomMarginAnchorBinding();
    // Segment order matters: the index is cast straight to and from TextBottomMarginAnchor, so
    // "Layer" must stay at the enum's value 0 and "Canvas" at 1.
    auto* anchors =
        new GeneralSegmentedControl(QStringLiteral("Margin anchor"),
                                    {{QStringLiteral("Layer"), QStringLiteral("Layer"), {}, {}},
                                     {QStringLiteral("Canvas"), QStringLiteral("Canvas"), {}, {}}},
                                    b.parent);
    anchors->setObjectName(annotationRowName(QStringLiteral("Margin anchor")));
    // One lambda serves the first display, the update after a click and the later refreshes. When
    // the binding has no value, no segment is marked as current.
    const auto showAnchor = [anchors, anchor] {
        const auto value = anchor.get();
        anchors->setCurrentIndex(value ? std::optional(int(*value)) : std::nullopt);
    };
    showAnchor();
    QObject::connect(anchors, &GeneralSegmentedControl::segmentClicked, anchors,
                     [anchor, showAnchor](int index) {
                         anchor.set(TextBottomMarginAnchor(index));
                         // Reads the binding back after the write, so the control shows what is
                         // stored rather than what was clicked.
                         showAnchor();
                     });
    b.refreshers.push_back(showAnchor);
    b.add(anchors);

    b.slider(QStringLiteral("Corner radius"), shapes.selectedAnnotationCornerRadiusBinding(), 0, 80,
             TextAnnotationDefaults::captionCornerRadius, wholeNumberValueText);
    b.slider(QStringLiteral("Container Shadow"),
             typography.selectedAnnotationTextContainerShadowStrengthBinding(), 0, 100,
             TextAnnotationDefaults::captionContainerShadowStrength, wholeNumberValueText);
}

} // namespace frambolt
