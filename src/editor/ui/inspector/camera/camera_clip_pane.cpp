/*
 * Builds a tab strip over a single body widget and swaps that body when the tab to show changes.
 * Both builders and refresh() look the clip or the chosen tab up again through the read port, so
 * the pane holds only the clip's ID and the last shown tab. The tab list is settled first, because
 * the choice of body is checked against it. Clicks on the strip go to the bindings controller, and
 * the resulting editor change comes back through refresh(), which either rebuilds the body or
 * updates the rows in place.
 */
#include "editor/ui/inspector/camera/camera_clip_pane.h"
#include "editor/editor_change_follow.h"

#include "editor/bindings/inspector_bindings_controller.h"
#include "editor/camera/camera_inspector_tab.h"
#include "editor/editor_read_port.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/camera/camera_clip_timing_rows.h"
#include "editor/ui/inspector/camera/camera_look_section.h"
#include "editor/ui/inspector/camera/camera_transition_section.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"

#include <QBoxLayout>
#include <QLabel>

#include <algorithm>

namespace frambolt {

namespace {

QFrame* cameraPaneDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    // A plain widget does not paint its own Window colour unless auto-fill is on; without this the
    // line would not show its tint.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, editor_palette::white(0.08));
    line->setPalette(p);
    return line;
}

// Returns a copy, because the searched vector is local and dies on return. Gives nullopt when the
// timeline has no camera clip with this ID, for example after the clip was deleted.
std::optional<TimelineClip> cameraPaneClipOfID(const EditorReadPort& reads, const QUuid& id)
{
    const std::vector<TimelineClip> clips = editorCameraClips(reads.state().editorTimeline);
    const auto it = std::ranges::find(clips, id, &TimelineClip::id);
    return it == clips.end() ? std::nullopt : std::optional(*it);
}

} // namespace

CameraClipPane::CameraClipPane(const EditorReadPort& reads, InspectorBindingsController& bindings,
                               const LayoutPresetsController& layoutPresets,
                               TimelineController& timeline, const InspectorPaneContext& blocks,
                               const QUuid& clipID, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_bindings(bindings), m_layoutPresets(layoutPresets),
      m_blocks(blocks), m_clipID(clipID), m_timing(reads, timeline)
{
    setObjectName(QStringLiteral("cameraClipPane"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(14);
    // The tabs come before the body, since rebuildBody() checks the selection against m_tabList.
    // Following starts after both, because refresh() uses m_tabs without a null test.
    rebuildTabs();
    rebuildBody();
    followEditorChanges(m_reads, EditorChange::everythingButTime(), this, &CameraClipPane::refresh);
}

void CameraClipPane::rebuildTabs()
{
    const auto clip = cameraPaneClipOfID(m_reads, m_clipID);
    // A clip that is gone counts as one without sound.
    std::vector<CameraLayerInspectorTab> tabs =
        cameraInspectorTabs(clip && cameraClipHasSound(*clip));
    // An unchanged list keeps the present strip, so ordinary edits do not replace the control
    // under the pointer. The m_tabs test forces the first build.
    if (m_tabs && tabs == m_tabList)
        return;
    m_tabList = std::move(tabs);
    auto* strip = makeInspectorTabControl<CameraLayerInspectorTab>(
        m_tabList,
        {[this] { return m_reads.state().inspectorTabs.selectedCameraInspectorTab; },
         [this](CameraLayerInspectorTab tab) { m_bindings.selectCameraInspectorTab(tab); }},
        cameraInspectorTabTitle, this);
    strip->setObjectName(QStringLiteral("cameraInspectorTabs"));
    if (m_tabs) {
        delete m_layout->replaceWidget(m_tabs, strip); // the old strip's layout item
        m_tabs->hide();
        // Deletion waits for the event loop, so the old strip is hidden and detached now;
        // otherwise it would remain a child of the pane until then.
        m_tabs->setParent(nullptr);
        m_tabs->deleteLater(); // the change may come from inside its own click
    } else {
        m_layout->addWidget(strip);
    }
    m_tabs = strip;
}

void CameraClipPane::rebuildBody()
{
    const auto clip = cameraPaneClipOfID(m_reads, m_clipID);
    CameraLayerInspectorTab tab = m_reads.state().inspectorTabs.selectedCameraInspectorTab;
    // The selection is shared editor state and may name a tab this clip does not offer, such as
    // Audio for a silent recording. Layout is shown instead, and the stored selection is left as
    // it was.
    if (std::ranges::find(m_tabList, tab) == m_tabList.end())
        tab = CameraLayerInspectorTab::layout;
    m_shownTab = tab;
    if (m_body) {
        m_layout->removeWidget(m_body);
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater(); // the change may come from inside one of its rows
    }
    // These point into the body just discarded. refresh() takes null to mean "not on this tab", so
    // a pointer left over here would be used after its widget is deleted.
    m_look = nullptr;
    m_transitions = nullptr;
    m_startTime = nullptr;
    m_trim = nullptr;
    m_timingRows = nullptr;
    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(14);
    if (tab == CameraLayerInspectorTab::audio) {
        // The clip's sound: volume, mute, captions and clean-up.
        if (QWidget* audio = m_blocks.lend(InspectorPlace::cameraAudioTab)) {
            // Reparenting ties the lent widget's life to this body: it is deleted along with it at
            // the next rebuild. A null from lend() leaves the body empty.
            audio->setParent(m_body);
            body->addWidget(audio);
        }
    } else if (clip) {
        m_look = new CameraLookSection(m_reads, m_bindings, m_layoutPresets, m_body);
        body->addWidget(m_look);
        body->addWidget(cameraPaneDivider(m_body));
        m_transitions = new CameraTransitionSection(m_bindings, *clip, m_body);
        body->addWidget(m_transitions);
        body->addWidget(cameraPaneDivider(m_body));
        m_startTime = new CameraStartTimeRow(m_timing, m_clipID, m_body);
        body->addWidget(m_startTime);
        if (QWidget* speed = m_blocks.lend(InspectorPlace::cameraSpeedRow)) {
            // The divider is added only together with the lent row, so a place with no block does
            // not leave two lines in a row.
            body->addWidget(cameraPaneDivider(m_body));
            speed->setParent(m_body);
            body->addWidget(speed);
        }
        body->addWidget(cameraPaneDivider(m_body));
        m_trim = new CameraTrimRow(m_timing, m_clipID, m_body);
        body->addWidget(m_trim);
        if (QWidget* rows = m_blocks.lend(InspectorPlace::cameraTimingRows)) {
            body->addWidget(cameraPaneDivider(m_body));
            rows->setParent(m_body);
            body->addWidget(rows);
            m_timingRows = rows;
        }
    }
    m_layout->addWidget(m_body);
}

// Runs on editor changes and picks the cheaper path: rows are updated in place unless the tab to
// show differs from m_shownTab. If the Audio tab is open and the list loses it, the choice falls
// back to Layout, differs from the shown tab and causes a rebuild.
void CameraClipPane::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    rebuildTabs();
    m_tabs->update();
    CameraLayerInspectorTab tab = m_reads.state().inspectorTabs.selectedCameraInspectorTab;
    if (std::ranges::find(m_tabList, tab) == m_tabList.end())
        tab = CameraLayerInspectorTab::layout;
    if (tab != m_shownTab) {
        rebuildBody();
        // The rows were just created from the current state, so there is nothing left to update.
        return;
    }
    if (m_look)
        m_look->refresh();
    if (m_transitions)
        m_transitions->refresh();
    if (m_startTime)
        m_startTime->refresh();
    if (m_trim)
        m_trim->refresh();
}

} // namespace frambolt
