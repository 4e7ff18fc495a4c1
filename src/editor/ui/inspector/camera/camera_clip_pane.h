#pragma once

// The inspector's pane for a selected camera clip: the tab control ("Layout", and "Audio" when
// the clip's recording has sound) over the chosen tab. Layout shows the picture-in-picture
// rows and the intro/outro rows, then "Start time", the speed row, "Trim" and the rows lent by
// the timing block (InspectorPlace::cameraTimingRows, left out where none is registered);
// Audio shows the clip's sound settings. The pane follows the editor's changes: a changed tab or
// sound answer builds the body again, anything else redraws the rows.
//
// Thread contract: main thread only.

#include "editor/camera/camera_clip_timing.h"
#include "editor/ui/inspector/registry/inspector_pane_registry.h"
#include "render/editor_options.h"

#include <QUuid>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace frambolt {

class CameraLookSection;
class CameraStartTimeRow;
class CameraTransitionSection;
class CameraTrimRow;
class InspectorBindingsController;
class InspectorSegmentedStrip;
class LayoutPresetsController;
class TimelineController;

class CameraClipPane : public QWidget {
    Q_OBJECT
public:
    // `blocks`: the context the lent blocks are built from.
    CameraClipPane(const EditorReadPort& reads, InspectorBindingsController& bindings,
                   const LayoutPresetsController& layoutPresets, TimelineController& timeline,
                   const InspectorPaneContext& blocks, const QUuid& clipID,
                   QWidget* parent = nullptr);

    const QUuid& clipID() const { return m_clipID; }
    InspectorSegmentedStrip& tabControl() const { return *m_tabs; }
    const std::vector<CameraLayerInspectorTab>& tabs() const { return m_tabList; }
    CameraLayerInspectorTab shownTab() const { return m_shownTab; }
    // Present only on the Layout tab.
    CameraLookSection* lookSection() const { return m_look; }
    CameraTransitionSection* transitionSection() const { return m_transitions; }
    CameraStartTimeRow* startTimeRow() const { return m_startTime; }
    CameraTrimRow* trimRow() const { return m_trim; }
    // The lent timing rows, when a block is registered and the Layout tab shows.
    QWidget* timingRows() const { return m_timingRows; }

    void refresh();

private:
    void rebuildTabs();
    void rebuildBody();

    const EditorReadPort& m_reads;
    InspectorBindingsController& m_bindings;
    const LayoutPresetsController& m_layoutPresets;
    InspectorPaneContext m_blocks;
    QUuid m_clipID;
    QVBoxLayout* m_layout = nullptr;
    InspectorSegmentedStrip* m_tabs = nullptr;
    std::vector<CameraLayerInspectorTab> m_tabList;
    CameraLayerInspectorTab m_shownTab = CameraLayerInspectorTab::layout;
    QWidget* m_body = nullptr;
    CameraLookSection* m_look = nullptr;
    CameraTransitionSection* m_transitions = nullptr;
    CameraClipTiming m_timing; // the start-time and trim gestures of the rows below
    CameraStartTimeRow* m_startTime = nullptr;
    CameraTrimRow* m_trim = nullptr;
    QWidget* m_timingRows = nullptr;
};

} // namespace frambolt
