#pragma once

// The plain buttons of the editor's chrome: a rounded background that shows the selected and
// hovered states, an optional symbol and an optional title. Hover goes through the editor's
// hover group of the button's area, so a late leave of one button never clears the next.

#include "editor/model/workspace/editor_workspace_state.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>

namespace frambolt {

class EditorReadPort;
class WorkspaceController;

struct ChromeButtonLook {
    double radius = 7;
    QColor selectedFill = QColor(255, 255, 255, 89);
    QColor hoveredFill = QColor(255, 255, 255, 36);
    QColor idleFill = Qt::transparent;
    QColor selectedForeground = QColor(255, 255, 255, 245);
    QColor hoveredForeground = QColor(255, 255, 255, 245);
    QColor idleForeground = QColor(255, 255, 255, 209);
    double iconSize = 14;
    QFont font;
    bool leadingAligned = false; // icon and title from the left, else centred
    double spacing = 10;
    double horizontalPadding = 0;

    bool operator==(const ChromeButtonLook&) const = default;
};

class ChromeButton : public QAbstractButton {
    Q_OBJECT
public:
    ChromeButton(const EditorReadPort& reads, WorkspaceController& workspace, HoverArea area,
                 QString controlID, QWidget* parent = nullptr);

    const QString& controlID() const { return m_controlID; }
    void setSymbol(const QString& symbol);
    const QString& symbol() const { return m_symbol; }
    void setLook(const ChromeButtonLook& look);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setTitleVisible(bool visible);
    bool isHovered() const;
    // A fraction of the width drawn as a progress bar over the background; none hides it.
    void setProgress(std::optional<double> progress);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    WorkspaceController& m_workspace;
    HoverArea m_area;
    QString m_controlID;
    QString m_symbol;
    ChromeButtonLook m_look;
    bool m_selected = false;
    bool m_titleVisible = true;
    std::optional<double> m_progress;
};

} // namespace frambolt
