#include "editor/ui/inspector/screen/default_zoom_options.h"
#include "editor/shell/editor_change_follow.h"

#include "editor/shell/frambolt_editor_view.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/ui/inspector/screen/screen_pane_parts.h"
#include "editor/screen/screen_layer_controller.h"

#include <QBoxLayout>

namespace frambolt {

DefaultZoomOptions::DefaultZoomOptions(FramboltEditorView& editor, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("defaultZoomOptions"));
    MainMediaLayoutCommands& commands = editor.controllers().screenLayer().layout();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(screen_pane::divider(this));
    m_defaultZoom = new InspectorSliderRow(
        QStringLiteral("Default zoom"),
        screen_pane::continuous(editor, commands.defaultZoomPercentBinding()), 100, 300, 150,
        [](double value) { return wholeNumberValueText(value) + QLatin1Char('%'); }, this);
    m_defaultZoom->setObjectName(QStringLiteral("defaultZoomRow"));
    layout->addWidget(m_defaultZoom);
    m_autoScale = new InspectorCheckboxRow(QStringLiteral("Auto-scale camera during zoom"),
                                           commands.autoScaleCameraBinding(), this);
    m_autoScale->setObjectName(QStringLiteral("autoScaleCameraRow"));
    layout->addWidget(m_autoScale);
    followEditorChanges(editor, EditorChange::everythingButTime(), this,
                        &DefaultZoomOptions::refresh);
    refresh();
}

void DefaultZoomOptions::refresh()
{
    m_defaultZoom->refresh();
    m_autoScale->refresh();
}

} // namespace frambolt
