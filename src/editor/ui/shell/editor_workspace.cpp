/*
 * Builds the editor window's content once, in the constructor, and from then on shows, hides and
 * sizes what is there. Each slot is filled by build(), which asks the registry for a pane, falls
 * back to a labelled placeholder and records the result by slot. Editor changes other than time
 * run followPanels(), which reads the editor's state, picks the page, sizes the rail, sidebar and
 * timeline bar, tells the sidebar stack what to show and ends in placeOverlays(). A resize goes
 * straight to placeOverlays(), because the media overlays belong to no layout and have to be
 * positioned by hand.
 */
#include "editor/ui/shell/editor_workspace.h"
#include "editor/editor_change_follow.h"

#include "editor/shell/frambolt_editor_view.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/sidebar_resize_handle.h"
#include "editor/ui/sidebar/sidebar_overlay_stack.h"
#include "editor/ui/editor_performance_pane.h"
#include "editor/preview/preview_controller.h"
#include "editor/workspace/workspace_controller.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>

#include <functional>

namespace frambolt {

namespace {

// Keeps a slot occupied when the registry gives no pane for it, so the layouts and slotWidget()
// have a widget to work with.
class SlotPlaceholder : public QLabel {
public:
    explicit SlotPlaceholder(WorkspaceSlot slot) : QLabel(workspaceSlotName(slot))
    {
        setObjectName(QStringLiteral("placeholder.") + workspaceSlotName(slot));
        setAlignment(Qt::AlignCenter);
        // An explicit minimum replaces the one a label derives from its text, so the placeholder
        // can shrink into narrow places such as the collapsed rail, 44 wide.
        setMinimumSize(24, 24);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, editor_palette::white(0.28));
        setPalette(p);
        QFont f = font();
        f.setPointSizeF(9);
        setFont(f);
    }
    // placeOverlays() sizes panels by their hint, so a placeholder in an overlay slot also needs a
    // usable one: on a 1000 by 700 stage the preview placeholder gets its full 320 by 200.
    QSize sizeHint() const override { return {320, 200}; }
};

// A filled rectangle: the pane backgrounds and the dimming layers of the overlays.
class FilledArea : public QWidget {
public:
    FilledArea(QColor color, QWidget* parent = nullptr) : QWidget(parent), m_color(color) {}
    // May stay empty; a press is then swallowed with no further effect.
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_color);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // An accepted press does not travel on to the parent widget, so a click on a dimming layer
        // ends at that layer.
        event->accept();
        if (onClick)
            onClick();
    }

private:
    QColor m_color;
};

// Adding the content to the layout makes the frame its parent and owner. Callers set fixed sizes
// on the returned frame, and slotWidget() still returns the pane inside it.
QWidget* framed(QWidget* content, QColor background)
{
    auto* frame = new FilledArea(background);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return frame;
}

} // namespace

// The result serves as placeholder text, as part of the placeholder's object name
// ("placeholder.canvas") and as the workspaceSlot property. The switch has no default, so
// compilers can warn when a new slot lacks a name; a value outside the enum gives an empty string.
QString workspaceSlotName(WorkspaceSlot slot)
{
    switch (slot) {
    case WorkspaceSlot::topBar: return QStringLiteral("topBar");
    case WorkspaceSlot::toolRail: return QStringLiteral("toolRail");
    case WorkspaceSlot::canvas: return QStringLiteral("canvas");
    case WorkspaceSlot::inspector: return QStringLiteral("inspector");
    case WorkspaceSlot::chatPanel: return QStringLiteral("chatPanel");
    case WorkspaceSlot::versionsPanel: return QStringLiteral("versionsPanel");
    case WorkspaceSlot::performancePanel: return QStringLiteral("performancePanel");
    case WorkspaceSlot::publishPanel: return QStringLiteral("publishPanel");
    case WorkspaceSlot::timelineBar: return QStringLiteral("timelineBar");
    case WorkspaceSlot::mediaGalleryDrawer: return QStringLiteral("mediaGalleryDrawer");
    case WorkspaceSlot::mediaGalleryPreview: return QStringLiteral("mediaGalleryPreview");
    case WorkspaceSlot::mediaGalleryOptimization: return QStringLiteral("mediaGalleryOptimization");
    case WorkspaceSlot::exportProgress: return QStringLiteral("exportProgress");
    }
    return {};
}

EditorWorkspace::EditorWorkspace(EditorPaneContext context, const EditorPaneRegistry& registry,
                                 QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("editorWorkspace"));
    setPalette(editor_palette::darkPalette());
    // paintEvent() covers the whole rectangle itself, so a background fill from the palette would
    // be wasted.
    setAutoFillBackground(false);
    FramboltEditorView& editor = m_context.editor;
    // Done ahead of the build() calls, so the editor has the fonts before the first pane exists.
    // One of the two members being set is enough.
    if (m_context.textFonts.resolveFont || m_context.textFonts.families)
        editor.setTextFonts(m_context.textFonts);

    // Counts the frames the window presents; it draws nothing of its own.
    m_pulse = new EditorPerformancePulse(editor.controllers().preview().performanceMonitor(), this);

    m_body = new QStackedWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_body);

    m_main = new QWidget;
    auto* column = new QVBoxLayout(m_main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* topBar = framed(build(WorkspaceSlot::topBar, registry), editor_palette::black(0.07));
    topBar->setFixedHeight(44);
    column->addWidget(topBar);
    column->addWidget(new FilledArea(editor_palette::white(0.08)));
    // Item 0 is the top bar, so item 1 is the separator just added; inserting something before it
    // would give the fixed height of 1 to the wrong widget.
    column->itemAt(1)->widget()->setFixedHeight(1);

    m_stageArea = new QWidget;
    auto* stage = new QVBoxLayout(m_stageArea);
    stage->setContentsMargins(0, 0, 0, 0);
    stage->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    m_rail = framed(build(WorkspaceSlot::toolRail, registry), editor_palette::black(0.05));
    row->addWidget(m_rail);
    QWidget* canvas = build(WorkspaceSlot::canvas, registry);
    auto* canvasFrame = framed(canvas, editor_palette::black(0.05));
    canvasFrame->layout()->setContentsMargins(18, 18, 18, 18);
    // The stretch gives the canvas whatever width the fixed rail and sidebar leave. With a row of
    // 1200, a rail of 44, a sidebar of 300 and two gaps of 18, the frame gets 820 and the pane
    // inside its margins 784.
    row->addWidget(canvasFrame, 1);
    m_sidebarStack = new SidebarOverlayStack(build(WorkspaceSlot::inspector, registry));
    // A pane that visibleSidebarSlot() can name has to be added here: the stack finds no backing
    // for an unknown pane and would show the inspector alone.
    for (WorkspaceSlot slot : {WorkspaceSlot::chatPanel, WorkspaceSlot::versionsPanel,
                               WorkspaceSlot::performancePanel, WorkspaceSlot::publishPanel})
        m_sidebarStack->addOverlay(build(slot, registry));
    m_sidebar = framed(m_sidebarStack, editor_palette::black(0.05));
    row->addWidget(m_sidebar);
    stage->addLayout(row, 1);
    m_timelineBar =
        framed(build(WorkspaceSlot::timelineBar, registry), editor_palette::black(0.05));
    stage->addWidget(m_timelineBar);
    column->addWidget(m_stageArea, 1);
    // Over the sidebar's leading edge, above the row it sits in.
    new SidebarResizeHandle(editor, editor.controllers().workspace(), m_sidebar, m_stageArea);

    // Overlays, back to front: dimming layer, then panel, for each.
    const std::vector<std::pair<WorkspaceSlot, double>> overlays = {
        {WorkspaceSlot::mediaGalleryDrawer, 0.2},
        {WorkspaceSlot::mediaGalleryPreview, 0.46},
        {WorkspaceSlot::mediaGalleryOptimization, 0.52}};
    for (const auto& [slot, dimming] : overlays) {
        // Dimming layer and panel are children of the stage area, so the top bar stays uncovered
        // and usable while an overlay is open. The drawer's layer gets no onClick, so a click
        // beside the drawer does not close it.
        auto* dim = new FilledArea(editor_palette::black(dimming), m_stageArea);
        if (slot == WorkspaceSlot::mediaGalleryPreview)
            dim->onClick = [&editor] {
                editor.controllers().workspace().dismissMediaGalleryPreview();
            };
        if (slot == WorkspaceSlot::mediaGalleryOptimization)
            dim->onClick = [&editor] {
                editor.controllers().workspace().dismissMediaGalleryOptimization();
            };
        QWidget* panel = build(slot, registry);
        panel->setParent(m_stageArea);
        dim->hide();
        panel->hide();
        // placeOverlays() raises the entries in the order of this list, so a later entry lies
        // above an earlier one.
        m_overlays.push_back({slot, dim, panel});
    }

    m_body->addWidget(m_main);
    // The order of these two calls fixes the page numbers followPanels() uses: 0 for the main
    // column, 1 for the export pane.
    m_body->addWidget(build(WorkspaceSlot::exportProgress, registry));
    m_exportTick = new QTimer(this);
    // Repaints the export pane once a second, even when no editor change arrives in between.
    m_exportTick->setInterval(1000);
    connect(m_exportTick, &QTimer::timeout, this,
            [this] { slotWidget(WorkspaceSlot::exportProgress)->update(); });

    followEditorChanges(editor, EditorChange::everythingButTime(), this,
                        &EditorWorkspace::followPanels);
    // Applies the present state at once; without this call the rail, sidebar and timeline bar
    // would have no fixed size until the first change.
    followPanels();
}

// Called once per slot from the constructor. A second call for the same slot would replace its map
// entries while the earlier widget stayed where it was placed.
QWidget* EditorWorkspace::build(WorkspaceSlot slot, const EditorPaneRegistry& registry)
{
    QWidget* widget = nullptr;
    // A missing factory, an empty one and one that returns null all end in the placeholder.
    if (const EditorPaneFactory* factory = registry.factory(slot); factory && *factory)
        widget = (*factory)(m_context);
    m_placeholders[slot] = widget == nullptr;
    if (!widget)
        widget = new SlotPlaceholder(slot);
    widget->setProperty("workspaceSlot", workspaceSlotName(slot));
    m_slots[slot] = widget;
    return widget;
}

QWidget* EditorWorkspace::slotWidget(WorkspaceSlot slot) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto found = m_slots.find(slot);
    return found == m_slots.end() ? nullptr : found->second;
}

// A slot that was not built counts as a placeholder too, in step with slotWidget(), which returns
// null for it.
bool EditorWorkspace::isPlaceholder(WorkspaceSlot slot) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto found = m_placeholders.find(slot);
    return found == m_placeholders.end() || found->second;
}

// The order of the tests decides when several panels are open: with versions and publish both
// open, versions is shown.
WorkspaceSlot EditorWorkspace::visibleSidebarSlot() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const FramboltEditorView& editor = m_context.editor;
    if (editor.controllers().workspace().isPanelOpen(EditorSidePanel::chat))
        return WorkspaceSlot::chatPanel;
    if (editor.controllers().workspace().isPanelOpen(EditorSidePanel::versions))
        return WorkspaceSlot::versionsPanel;
    if (editor.controllers().workspace().isPanelOpen(EditorSidePanel::performance))
        return WorkspaceSlot::performancePanel;
    if (editor.controllers().workspace().isPanelOpen(EditorSidePanel::publish))
        return WorkspaceSlot::publishPanel;
    return WorkspaceSlot::inspector;
}

void EditorWorkspace::followPanels()
{
    FramboltEditorView& editor = m_context.editor;
    const bool exporting = editor.state().exportProgress.exportProgressSnapshot.has_value();
    m_body->setCurrentIndex(exporting ? 1 : 0);
    // The timer is touched only when exporting starts or ends. Starting a running timer restarts
    // its interval, so with a change every 300 ms the one-second tick would not fire.
    if (exporting != m_exportTick->isActive())
        exporting ? m_exportTick->start() : m_exportTick->stop();

    m_rail->setFixedWidth(editor.settings().isLeftSidebarExpanded() ? 200 : 44);
    // The conversion drops the fraction: a stored width of 287.6 becomes 287 pixels.
    m_sidebar->setFixedWidth(int(editor.controllers().workspace().state().rightSidebarWidth));
    m_timelineBar->setFixedHeight(int(editor.controllers().workspace().state().timelineBarHeight));
    const WorkspaceSlot sidebar = visibleSidebarSlot();
    // Null stands for the inspector alone. showOverlay() returns early when the pane is already
    // current, so repeating this on each change starts no new fade.
    m_sidebarStack->showOverlay(sidebar == WorkspaceSlot::inspector ? nullptr
                                                                    : slotWidget(sidebar));
    placeOverlays();
}

// Reads presence from the editor's state and geometry from the stage area, so it can run at any
// time after construction and repeated calls give the same result.
void EditorWorkspace::placeOverlays()
{
    const FramboltEditorView& editor = m_context.editor;
    const QRect area = m_stageArea->rect();
    for (const Overlay& overlay : m_overlays) {
        bool present = false;
        QRect panelRect;
        switch (overlay.slot) {
        case WorkspaceSlot::mediaGalleryDrawer: {
            present = editor.state().panels.showMediaGalleryDrawer;
            // Leaves 12 free on both sides: on a stage 300 wide, a panel that wants 400 gets 276.
            // The height fills the stage less 24 but does not go under 320, so a stage 250 high
            // still gives 320.
            const int width = std::min(overlay.panel->sizeHint().width(), area.width() - 24);
            panelRect = QRect(12, 12, width, std::max(area.height() - 24, 320));
            break;
        }
        case WorkspaceSlot::mediaGalleryPreview:
        case WorkspaceSlot::mediaGalleryOptimization: {
            // Centred with a margin of 36, no larger than the sheet wants to be.
            const bool preview = overlay.slot == WorkspaceSlot::mediaGalleryPreview;
            present =
                preview ? editor.controllers().workspace().state().hasMediaGalleryPreviewItem
                        : editor.controllers().workspace().state().hasMediaGalleryOptimizationItem;
            // On a 1000 by 700 stage the room is 928 by 628; a panel that wants 1200 by 500
            // becomes 928 by 500 and is centred in it.
            const QRect room = area.adjusted(36, 36, -36, -36);
            const QSize wanted = overlay.panel->sizeHint().boundedTo(room.size());
            panelRect = QRect(QPoint(0, 0), wanted);
            panelRect.moveCenter(room.center());
            break;
        }
        default: break;
        }
        // Geometry is set for absent overlays as well, and before setVisible(), so a panel is in
        // its place when it first appears.
        overlay.dim->setGeometry(area);
        overlay.panel->setGeometry(panelRect);
        overlay.dim->setVisible(present);
        overlay.panel->setVisible(present);
        // Raising the layer before its panel keeps the panel on top. It also lifts both above the
        // overlays handled earlier and above the sidebar's resize handle, which shares the same
        // parent.
        if (present) {
            overlay.dim->raise();
            overlay.panel->raise();
        }
    }
}

void EditorWorkspace::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void EditorWorkspace::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The opaque base goes first because the shade over it is translucent; its black grows from
    // 0.288 at the top left to 0.374 at the bottom right.
    p.fillRect(rect(), editor_palette::base());
    QLinearGradient shade(rect().topLeft(), rect().bottomRight());
    shade.setColorAt(0, editor_palette::black(0.288));
    shade.setColorAt(1, editor_palette::black(0.374));
    p.fillRect(rect(), shade);
}

} // namespace frambolt
