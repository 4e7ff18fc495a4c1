/*
 * Lays out the controls for a camera clip's look and ties them to the bindings offered by m_look.
 * Sliders, checkbox and colour row are given their bindings and deal with reads and writes
 * themselves; the position picker and the two segmented controls are wired by hand, with signals
 * writing and refresh() reading back. The picker also needs an event filter, which brackets a
 * mouse drag with beginGesture() and endGesture() on the bindings controller. That bracket has to
 * be closed on release or, failing that, on destruction.
 */
#include "editor/ui/inspector/camera/camera_look_section.h"

#include "editor/ui/inspector/layout/general_segmented_control.h"
#include "editor/ui/inspector/layout/position_picker_widget.h"
#include "editor/ui/inspector/rows/inspector_rows.h"

#include "editor/ui/editor_palette.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace frambolt {

namespace {

QString cameraPresetTitle(CameraLayerPreset preset)
{
    switch (preset) {
    case CameraLayerPreset::defaultPreset: return QStringLiteral("Default");
    case CameraLayerPreset::oneThird: return QStringLiteral("1/3");
    case CameraLayerPreset::half: return QStringLiteral("1/2");
    case CameraLayerPreset::full: return QStringLiteral("Full");
    }
    // Reached only by a value outside the enumeration; the title is then empty.
    return {};
}

QString cameraShapeTitle(CameraLayerShape shape)
{
    switch (shape) {
    case CameraLayerShape::square: return QStringLiteral("Square");
    case CameraLayerShape::circle: return QStringLiteral("Circle");
    case CameraLayerShape::portrait: return QStringLiteral("Portrait");
    case CameraLayerShape::landscape: return QStringLiteral("Landscape");
    }
    return {};
}

// The strip's own text look (10.5 pt, semi-bold, white at 95 % or 72 %), made smaller where a
// title would not fit its segment ("Landscape" in a four-way strip of a narrow sidebar).
void drawFittedSegmentText(QPainter& painter, const QRectF& frame, bool selected,
                           const QString& text)
{
    QFont font;
    font.setWeight(QFont::DemiBold);
    // Tries seven sizes from 10.5 down to 7.5 and stops at the first that fits. Steps of 0.5 are
    // exact in binary, so 7.5 itself is tried. If even that is too wide, the font stays at 7.5 and
    // the text is drawn wider than its segment.
    for (double points = 10.5; points >= 7.5; points -= 0.5) {
        font.setPointSizeF(points);
        painter.setFont(font); // measured on the device drawn on
        if (QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(text) <=
            frame.width())
            break;
    }
    painter.setPen(editor_palette::white(selected ? 0.95 : 0.72));
    painter.drawText(frame, Qt::AlignCenter, text);
}

// Builds one text segment per enum case, in allCases order. The click handlers turn a segment
// index back into a case through the same list, so the order must not be changed here alone.
template <class Option>
std::vector<SegmentedControlOption> cameraTextOptions(QString (*title)(Option))
{
    std::vector<SegmentedControlOption> options;
    for (const Option option : allCases<Option>()) {
        const QString text = title(option);
        // The drawing function captures the text by value because it is called long after this
        // loop's variable is gone.
        options.push_back({text, text,
                           [text](QPainter& painter, const QRectF& frame, bool selected) {
                               drawFittedSegmentText(painter, frame, selected, text);
                           },
                           QSizeF(58, 18)});
    }
    return options;
}

// Adds only the sign: the value is already a percentage (Width runs from 5 to 100), not a
// fraction.
QString cameraPercentText(double value)
{
    return wholeNumberValueText(value) + QStringLiteral("%");
}

} // namespace

CameraLookSection::CameraLookSection(const EditorReadPort& reads,
                                     InspectorBindingsController& bindings,
                                     const LayoutPresetsController& layoutPresets, QWidget* parent)
    : QWidget(parent), m_bindings(bindings), m_look(reads, bindings, layoutPresets)
{
    setObjectName(QStringLiteral("cameraLookSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    m_position = new PositionPickerWidget(QStringLiteral("Position"), this);
    m_position->setObjectName(QStringLiteral("cameraPositionPicker"));
    // The filter lets the section see the picker's press before the picker does, so a cell picked
    // on the press already falls inside the gesture.
    m_position->installEventFilter(this);
    connect(m_position, &PositionPickerWidget::positionPicked, this,
            [this](PositionGridPlacement cell) { m_look.position().set(cell); });
    layout->addWidget(m_position);

    m_preset = new GeneralSegmentedControl(
        QStringLiteral("Preset"), cameraTextOptions<CameraLayerPreset>(cameraPresetTitle), this);
    m_preset->setObjectName(QStringLiteral("cameraPresetControl"));
    connect(m_preset, &GeneralSegmentedControl::segmentClicked, this, [this](int index) {
        m_look.preset().set(allCases<CameraLayerPreset>()[std::size_t(index)]);
    });
    layout->addWidget(m_preset);

    m_shape =
        new GeneralSegmentedControl(QStringLiteral("Camera shape"),
                                    cameraTextOptions<CameraLayerShape>(cameraShapeTitle), this);
    m_shape->setObjectName(QStringLiteral("cameraShapeControl"));
    connect(m_shape, &GeneralSegmentedControl::segmentClicked, this, [this](int index) {
        m_look.shape().set(allCases<CameraLayerShape>()[std::size_t(index)]);
    });
    layout->addWidget(m_shape);

    m_keepsAspect = new InspectorCheckboxRow(QStringLiteral("Keep aspect ratio"),
                                             m_look.keepsAspectRatio(), this);
    m_keepsAspect->setObjectName(QStringLiteral("cameraKeepAspectRatioRow"));
    layout->addWidget(m_keepsAspect);

    // Appends the new row to the layout at once, so the order of the calls below is the order on
    // screen. That is why the stroke colour row is created between Stroke and Shadow. Capturing by
    // reference is fine, as the helper is used only within this constructor.
    const auto slider = [&](const QString& title, const QString& name, EditorBinding<double> value,
                            double minimum, double maximum, double reset,
                            InspectorValueFormatter formatter) {
        auto* row = new InspectorSliderRow(title, std::move(value), minimum, maximum, reset,
                                           std::move(formatter), this);
        row->setObjectName(name);
        layout->addWidget(row);
        return row;
    };
    // The three numbers are minimum, maximum and reset value: Width runs from 5 to 100 and resets
    // to 18.
    m_width = slider(QStringLiteral("Width"), QStringLiteral("cameraWidthRow"), m_look.width(), 5,
                     100, 18, cameraPercentText);
    m_height = slider(QStringLiteral("Height"), QStringLiteral("cameraHeightRow"), m_look.height(),
                      5, 100, 24, cameraPercentText);
    m_padding = slider(QStringLiteral("Padding"), QStringLiteral("cameraPaddingRow"),
                       m_look.padding(), 0, 120, 24, wholeNumberValueText);
    m_corners = slider(QStringLiteral("Rounded corners"), QStringLiteral("cameraCornerRadiusRow"),
                       m_look.cornerRadius(), 0, 120, 30, wholeNumberValueText);
    m_inset = slider(QStringLiteral("Inset"), QStringLiteral("cameraInsetRow"), m_look.inset(), 0,
                     120, 0, wholeNumberValueText);
    m_stroke =
        slider(QStringLiteral("Stroke"), QStringLiteral("cameraStrokeRow"), m_look.strokeWidth(), 0,
               24, CameraStrokeDefaults::width, wholeNumberValueText);
    m_strokeColour = new InspectorColourRow(QStringLiteral("Stroke color"), m_look.strokeColour(),
                                            m_look.strokeOpacity(), this);
    m_strokeColour->setObjectName(QStringLiteral("cameraStrokeColourRow"));
    layout->addWidget(m_strokeColour);
    m_shadow = slider(QStringLiteral("Shadow"), QStringLiteral("cameraShadowRow"), m_look.shadow(),
                      0, 100, 25, wholeNumberValueText);
    // The picker and the segmented controls were created without a value; this gives them their
    // first selection.
    refresh();
}

CameraLookSection::~CameraLookSection()
{
    // If the section is destroyed between press and release, for instance by a tab change that
    // rebuilds the pane, no release will arrive here. Closing the gesture now keeps it from
    // staying open in the controller, which must outlive this section.
    endPositionGesture();
}

bool CameraLookSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_position) {
        // The flag keeps a second mouse button pressed during the drag from opening another
        // gesture.
        if (event->type() == QEvent::MouseButtonPress && !m_positionGesture) {
            m_positionGesture = true;
            m_bindings.beginGesture();
        } else if (event->type() == QEvent::MouseButtonRelease && m_positionGesture) {
            // The picker picks its last cell on release: let it, then close the gesture.
            m_position->removeEventFilter(this);
            // Sending the release again with the filter still installed would bring it straight
            // back here and recurse, so the filter is off for the duration of the call.
            QCoreApplication::sendEvent(m_position, event);
            m_position->installEventFilter(this);
            endPositionGesture();
            // The picker has already handled this release; returning true stops Qt from delivering
            // it a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CameraLookSection::endPositionGesture()
{
    if (!m_positionGesture)
        return;
    // Cleared before the call, so that a re-entry caused by endGesture() finds nothing left to
    // close. Begin and end stay paired even when the destructor runs after a normal release.
    m_positionGesture = false;
    m_bindings.endGesture();
}

void CameraLookSection::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_position->setSelection(m_look.position().get());
    // The enum value serves directly as the segment index, while clicks go through allCases. Both
    // agree only as long as the cases count up from 0 in allCases order; a gap or a reordering
    // would highlight a different segment from the one clicked.
    m_preset->setCurrentIndex(int(m_look.preset().get()));
    m_shape->setCurrentIndex(int(m_look.shape().get()));
    m_keepsAspect->refresh();
    for (InspectorSliderRow* row :
         {m_width, m_height, m_padding, m_corners, m_inset, m_stroke, m_shadow})
        row->refresh();
    m_strokeColour->refresh();
}

} // namespace frambolt
