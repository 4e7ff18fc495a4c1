/*
 * Stacks a tab bar, the content of one tab, an optional lent timing block and a button for all
 * layers. The tab bar writes the choice to the workspace's stored setting, and refresh() compares
 * that setting with the tab on screen. Only when they differ does showTab() replace the content,
 * either with a tab built here or with a block lent through m_blocks. The list of offered tabs is
 * fixed when the pane is built.
 */
#include "editor/ui/inspector/screen/screen_layer_pane.h"
#include "editor/editor_change_follow.h"

#include "editor/model/clips/clip_media_presence.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "editor/editor_read_port.h"
#include "editor/model/screen/screen_layer_rules.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/ui/inspector/screen/main_media_layout_tab.h"
#include "editor/ui/inspector/screen/screen_cursor_tab.h"
#include "editor/ui/inspector/screen/screen_pane_parts.h"
#include "editor/captions/captions_controller.h"
#include "editor/workspace/workspace_controller.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QPushButton>

namespace frambolt {

ScreenLayerPane::ScreenLayerPane(const EditorReadPort& reads, WorkspaceController& workspace,
                                 CaptionsController& captions, ScreenLayerController& screenLayer,
                                 InspectorBindingsController& bindings,
                                 const InspectorPaneContext& blocks, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_workspace(workspace), m_captions(captions),
      m_screenLayer(screenLayer), m_bindings(bindings), m_blocks(blocks)
{
    setObjectName(QStringLiteral("screenLayerPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    // The tabs offered for the clip shown; the pane is built again for another clip.
    const std::optional<TimelineClip> clip = m_reads.timelineContext().selectedScreenClip();
    // Without a clip the media check is skipped and the audio argument is false.
    m_offered = availableScreenInspectorTabs(clip && mediaHasAudioTrack(clip->sourceURL));
    m_tabs = makeInspectorTabControl<ScreenLayerInspectorTab>(
        m_offered, m_workspace.selectedScreenInspectorTabBinding(),
        [](ScreenLayerInspectorTab tab) { return rawValue(tab); }, this);
    m_tabs->setObjectName(QStringLiteral("screenInspectorTabs"));
    layout->addWidget(m_tabs);

    // Reserves the place above the divider for the tab content, so a replacement lands there and
    // not below the timing block and the button.
    m_contentLayout = new QVBoxLayout;
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_contentLayout);
    layout->addWidget(screen_pane::divider(this));

    // Speed (with a clip), trim, replace, transition range and timing: the timing rows' block.
    m_timing = m_blocks.lend(InspectorPlace::screenTimingRows);
    // lend() may give null; then the divider is left out as well, so no two dividers end up next
    // to each other. Otherwise the pane becomes the block's parent and deletes it with itself.
    if (m_timing) {
        m_timing->setParent(this);
        layout->addWidget(m_timing);
        layout->addWidget(screen_pane::divider(this));
    }

    m_applyToAll = new QPushButton(QStringLiteral("Apply to all layers"), this);
    m_applyToAll->setObjectName(QStringLiteral("applyStyleToAllLayersButton"));
    m_applyToAll->setToolTip(QStringLiteral(
        "Apply current background, layout, and zoom style to all image/video layers"));
    QFont font = m_applyToAll->font();
    font.setPointSizeF(11);
    font.setWeight(QFont::DemiBold);
    m_applyToAll->setFont(font);
    m_applyToAll->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: rgba(88,86,214,230); border-radius: 6px;"
        " padding: 4px 10px; } QPushButton:disabled { color: rgba(255,255,255,90);"
        " background: rgba(88,86,214,70); }"));
    m_applyToAll->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(m_applyToAll, &QPushButton::clicked, this,
            [this] { m_captions.applyCurrentStyleToAllScreenLayers(); });
    layout->addWidget(m_applyToAll, 0, Qt::AlignLeft);

    // A new selection may store another tab (a clip without sound falls back to Layout): the
    // notice goes out after the editor's reactions ran.
    followEditorChanges(m_reads, EditorChange::everythingButTime(), this,
                        &ScreenLayerPane::refresh);
    // Shows the first tab too: m_hasShown is still false, so showTab() runs whatever the stored
    // value is.
    refresh();
}

// Cheap when the tab has not changed: the content stays in place and the tabs built here follow
// the editor themselves. Rebuilding on every notice would destroy a slider in the middle of its
// drag.
void ScreenLayerPane::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The content follows the stored value itself, not the list offered.
    const ScreenLayerInspectorTab stored = m_workspace.selectedScreenInspectorTabBinding().get();
    // m_shown starts as layout, so with a stored Layout the comparison alone would find no
    // difference on the first pass and leave the pane empty; m_hasShown forces that first build.
    if (!m_hasShown || stored != m_shown)
        showTab(stored);
    m_tabs->update();
    m_applyToAll->setEnabled(canApplyStyleToAllScreenLayers(m_reads.state().editorTimeline));
}

// Replaces the content and may leave none: Layout needs a selected clip, and a lent tab needs a
// registered block. tabContent() is null in those cases, while shownTab() still names the tab.
void ScreenLayerPane::showTab(ScreenLayerInspectorTab tab)
{
    m_hasShown = true;
    m_shown = tab;
    // Deletion waits for the event loop, so the old content is hidden at once; a hidden widget
    // takes no room in the layout beside its successor.
    if (m_content) {
        // Later: the change may come from inside one of the content's own slots.
        m_content->hide();
        m_content->deleteLater();
        // Cleared before the switch because a case that builds nothing would otherwise leave a
        // pointer to a widget about to be deleted.
        m_content = nullptr;
    }
    const bool hasClip = m_reads.timelineContext().selectedScreenClip().has_value();
    switch (tab) {
    case ScreenLayerInspectorTab::layout:
        if (hasClip)
            m_content = new MainMediaLayoutTab(m_reads, m_screenLayer, m_bindings, this);
        break;
    case ScreenLayerInspectorTab::zoom:
        m_content = m_blocks.lend(InspectorPlace::screenZoomTab);
        break;
    case ScreenLayerInspectorTab::cursor:
        m_content = new ScreenCursorTab(m_reads, m_screenLayer, m_bindings, this);
        break;
    case ScreenLayerInspectorTab::audio:
        m_content = m_blocks.lend(InspectorPlace::screenAudioTab);
        break;
    }
    // Lent blocks get the pane as their parent here, which makes the deleteLater() above right for
    // them as well as for the tabs built here.
    if (m_content) {
        m_content->setParent(this);
        m_contentLayout->addWidget(m_content);
    }
}

} // namespace frambolt
