#pragma once

// The tool rail at the left edge of the editor window: expand or collapse, the four drawing
// tools, the layers menu listing the screen segments, and the media gallery drawer. Expanded
// (200 wide) it shows titles and can show the layers menu; collapsed (44 wide) icons only.
//
// Thread contract: main thread only.

#include "project/timeline_model.h"

#include <QWidget>

#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace frambolt {

class ChromeButton;
class EditorReadPort;
class WorkspaceController;

// "video - 0:00.00": the kind of a segment's file and its start on the timeline.
QString layerMenuSubtitle(const TimelineClip& clip);
// "m:ss.cc".
QString formattedLayerTime(double seconds);

class EditorToolRail : public QWidget {
    Q_OBJECT
public:
    EditorToolRail(const EditorReadPort& reads, WorkspaceController& workspace,
                   QWidget* parent = nullptr);

    ChromeButton* control(const QString& controlID) const;
    QWidget* layersMenu() const;

private:
    ChromeButton* addButton(const QString& controlID, const QString& title,
                            std::function<void()> action);
    void refresh();
    void rebuildLayersMenu();

    const EditorReadPort& m_reads;
    WorkspaceController& m_workspace;
    QVBoxLayout* m_column = nullptr;
    std::vector<ChromeButton*> m_buttons;
    QScrollArea* m_layers = nullptr;
    QWidget* m_layersContent = nullptr;
    QWidget* m_layersFade = nullptr;
};

} // namespace frambolt
