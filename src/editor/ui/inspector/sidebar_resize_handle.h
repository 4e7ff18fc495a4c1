#pragma once

// The strip over the right sidebar's leading edge that the user drags to change the
// sidebar's width: a hairline with a capsule that eases in (0.12 s) while the pointer is over
// the strip and brightens while a drag runs. The strip follows the sidebar's geometry; a drag goes
// through the editor's resize commands (the width clamped there).
//
// Thread contract: main thread only.

#include <QPointer>
#include <QWidget>

namespace frambolt {

class EditorReadPort;
class WorkspaceController;
class HoverFade;

class SidebarResizeHandle : public QWidget {
    Q_OBJECT
public:
    // Strip width in pixels, laid half over the canvas side and half over the sidebar.
    static constexpr int kStripWidth = 6;

    // `sidebar` is the widget whose leading edge the strip straddles; both share a parent.
    SidebarResizeHandle(const EditorReadPort& reads, WorkspaceController& workspace,
                        QWidget* sidebar, QWidget* parent);

    bool isHovered() const;
    // The capsule's opacity now: 0.34 while resizing, 0.24 while hovered, else 0; between the
    // last two while the hover eases in or out.
    double capsuleOpacity() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void follow();

    WorkspaceController& m_workspace;
    QPointer<QWidget> m_sidebar;
    double m_startX = 0;
    HoverFade* m_hover = nullptr;
    double m_paintedOpacity = 0; // the capsule's opacity in the last paint
};

} // namespace frambolt
