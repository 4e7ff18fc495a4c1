/*
 * Lays out the pose controls of the zoom tab: a preset menu, a reset button and six sliders built
 * from one table. Each control works straight on the zoom bindings, and no pose value is stored
 * here. The menu and the button send one command each, while each slider reads and writes through
 * its own binding. After a preset or a reset, refresh passes the call on to the sliders so that
 * they show the new pose.
 */
#include "editor/ui/inspector/zoom/zoom_presentation_rows.h"

#include "core/enum_cases.h"
#include "editor/model/look/zoom_perspective_pose.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace frambolt {

namespace palette = editor_palette;

ZoomPresentationRows::ZoomPresentationRows(InspectorBindingsController& bindings, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("zoomPresentationRows"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    // Title and both buttons fit the narrowest sidebar on one line.
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* heading = new QLabel(QStringLiteral("Presentation"), this);
    heading->setFont(inspector_rows::titleFont());
    QPalette ink = heading->palette();
    ink.setColor(QPalette::WindowText, palette::white(0.82));
    heading->setPalette(ink);
    header->addWidget(heading);
    header->addStretch(1);

    ZoomInspectorBindings& zoom = bindings.zoom();
    m_preset = new QToolButton(this);
    m_preset->setObjectName(QStringLiteral("zoomPosePresetMenu"));
    m_preset->setText(QStringLiteral("✦ Preset"));
    m_preset->setFont(inspector_rows::titleFont());
    // A single press opens the menu; the button has no action of its own.
    m_preset->setPopupMode(QToolButton::InstantPopup);
    m_preset->setAutoRaise(true);
    m_preset->setStyleSheet(QStringLiteral("QToolButton { color: rgba(255,255,255,209); border: "
                                           "none; background: transparent; padding: 0 2px; }"));
    auto* menu = new QMenu(m_preset);
    // The entries follow the enum's cases, so a new case appears here without further change as
    // long as title has a text for it. The preset is captured by value because the loop variable
    // is gone by the time an entry is chosen.
    for (const ZoomPerspectivePreset preset : allCases<ZoomPerspectivePreset>())
        menu->addAction(title(preset), this,
                        [&zoom, preset] { zoom.applyZoomPerspectivePreset(preset); });
    m_preset->setMenu(menu);
    header->addWidget(m_preset);
    m_reset = new QPushButton(QStringLiteral("Reset Pose"), this);
    m_reset->setObjectName(QStringLiteral("zoomResetPoseButton"));
    m_reset->setFlat(true);
    m_reset->setFont(inspector_rows::titleFont());
    m_reset->setCursor(Qt::PointingHandCursor);
    m_reset->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255,255,255,166); border: "
                                          "none; padding: 0 2px; background: transparent; }"));
    connect(m_reset, &QPushButton::clicked, this,
            [&zoom] { zoom.resetSelectedZoomPerspectivePresentation(); });
    header->addWidget(m_reset);
    layout->addLayout(header);

    // One slider's description. The limits and the reset value are in the unit of the bound value,
    // and text turns that value into what the row displays.
    struct Row {
        const char* title;
        ZoomPresentationValue value;
        double minimum, maximum, reset;
        InspectorValueFormatter text;
    };
    // One decimal is shown, so 12.34 reads "12.3°".
    const InspectorValueFormatter degrees = formatValueText("%.1f°");
    // The table's order is the order on screen. Moves and rotations have ranges symmetric about
    // their reset value of 0, which puts neutral in the middle; perspective resets to 0.5, the
    // middle of 0 to 1.
    const std::vector<Row> rows{
        {"Move X", ZoomPresentationValue::offsetX, -800, 800, 0, wholeNumberValueText},
        {"Move Y", ZoomPresentationValue::offsetY, -800, 800, 0, wholeNumberValueText},
        {"Tilt X", ZoomPresentationValue::rotationX, -70, 70, 0, degrees},
        {"Turn Y", ZoomPresentationValue::rotationY, -70, 70, 0, degrees},
        {"Roll Z", ZoomPresentationValue::rotationZ, -45, 45, 0, degrees},
        {"Perspective", ZoomPresentationValue::perspective, 0, 1, 0.5, percentValueText},
    };
    for (const Row& row : rows) {
        // The numbers are passed by position as minimum, maximum and reset, all of them doubles,
        // so the compiler wouldn't notice a swap. The parent widget owns the slider, and m_rows
        // only keeps it reachable for refresh.
        auto* slider = new InspectorSliderRow(QString::fromUtf8(row.title),
                                              zoom.presentationBinding(row.value), row.minimum,
                                              row.maximum, row.reset, row.text, this);
        layout->addWidget(slider);
        m_rows.push_back(slider);
    }
}

void ZoomPresentationRows::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Only the sliders depend on the editor's state. The menu and the reset button look the same
    // for every pose and need no update.
    for (InspectorSliderRow* row : m_rows)
        row->refresh();
}

} // namespace frambolt
