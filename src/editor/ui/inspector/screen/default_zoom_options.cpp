/*
 * Builds the default zoom slider and the auto-scale checkbox on bindings from the screen layer's
 * layout commands, and refreshes both rows when the editor changes. The widget keeps no values of
 * its own: edits go through the bindings, and refresh only passes the call on to the rows.
 */
#include "editor/ui/inspector/screen/default_zoom_options.h"
#include "editor/editor_change_follow.h"

#include "editor/editor_read_port.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/ui/inspector/screen/screen_pane_parts.h"
#include "editor/screen/screen_layer_controller.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>

namespace frambolt {

DefaultZoomOptions::DefaultZoomOptions(const EditorReadPort& reads,
                                       ScreenLayerController& screenLayer,
                                       InspectorBindingsController& bindings, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("defaultZoomOptions"));
    MainMediaLayoutCommands& commands = screenLayer.layout();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(screen_pane::divider(this));
    // The value is already a percentage, so the formatter just appends the sign: 150 shows as
    // "150%", where percentValueText would multiply it by 100 again and show "15000%".
    m_defaultZoom = new InspectorSliderRow(
        QStringLiteral("Default zoom"),
        screen_pane::continuous(bindings, commands.defaultZoomPercentBinding()), 100, 300, 150,
        [](double value) { return wholeNumberValueText(value) + QLatin1Char('%'); }, this);
    m_defaultZoom->setObjectName(QStringLiteral("defaultZoomRow"));
    layout->addWidget(m_defaultZoom);
    m_autoScale = new InspectorCheckboxRow(QStringLiteral("Auto-scale camera during zoom"),
                                           commands.autoScaleCameraBinding(), this);
    m_autoScale->setObjectName(QStringLiteral("autoScaleCameraRow"));
    layout->addWidget(m_autoScale);
    // Connected only after both rows exist, because refresh dereferences them without a check.
    followEditorChanges(reads, EditorChange::everythingButTime(), this,
                        &DefaultZoomOptions::refresh);
    refresh();
}

void DefaultZoomOptions::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_defaultZoom->refresh();
    m_autoScale->refresh();
}

} // namespace frambolt
