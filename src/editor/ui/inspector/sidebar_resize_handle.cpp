/*
 * Draws a draggable strip over the sidebar's edge and turns mouse movement into resize commands. A
 * press stores the pointer's start and raises the workspace's resizing flag, moves send the
 * distance from that start, and the release lowers the flag. The capsule's opacity comes from that
 * flag and the hover fade. An event filter on the sidebar keeps the strip on its edge.
 */
#include "editor/ui/inspector/sidebar_resize_handle.h"
#include "editor/editor_change_follow.h"

#include "editor/ui/editor_palette.h"
#include "editor/ui/motion/hover_fade.h"
#include "editor/workspace/workspace_controller.h"
#include "core/main_thread_check.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace frambolt {

namespace palette = editor_palette;

SidebarResizeHandle::SidebarResizeHandle(const EditorReadPort& reads,
                                         WorkspaceController& workspace, QWidget* sidebar,
                                         QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_sidebar(sidebar), m_hover(new HoverFade(1, this))
{
    // Easing steps repaint the strip directly; the subscription below covers the resizing flag,
    // which changes in the workspace.
    connect(m_hover, &HoverFade::changed, this, qOverload<>(&QWidget::update));
    setObjectName(QStringLiteral("rightSidebarResizeHandle"));
    setCursor(Qt::SizeHorCursor);
    setAttribute(Qt::WA_Hover);
    if (sidebar)
        sidebar->installEventFilter(this);
    // Repainted when the capsule changes, not on every change of the editor (while playing,
    // every tick would repaint the strip and the sidebar under it).
    followEditorChanges(reads, EditorChange::everythingButTime(), this, [this] {
        const double opacity = capsuleOpacity();
        if (opacity != m_paintedOpacity) {
            m_paintedOpacity = opacity;
            update();
        }
    });
    // The filter sees only later events, so the first position is set here.
    follow();
}

bool SidebarResizeHandle::isHovered() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_hover->hovered().has_value();
}

// The resizing flag wins over the hover: 0.34 during a drag whatever the fade says. Otherwise a
// fade level of 0.5 gives 0.12.
double SidebarResizeHandle::capsuleOpacity() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_workspace.state().isResizingRightSidebar)
        return 0.34;
    return 0.24 * m_hover->level(0);
}

// Only observes: the event goes on to the base class, so the sidebar still handles it.
bool SidebarResizeHandle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_sidebar && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                                 event->type() == QEvent::Show))
        follow();
    return QWidget::eventFilter(watched, event);
}

void SidebarResizeHandle::follow()
{
    if (!m_sidebar)
        return;
    const QRect sidebar = m_sidebar->geometry();
    // A sidebar starting at x = 1000 puts the strip at 997, three pixels on either side. These are
    // the coordinates of the sidebar's parent, hence the need for a shared one.
    setGeometry(sidebar.left() - kStripWidth / 2, sidebar.top(), kStripWidth, sidebar.height());
}

// With the width of 6 the centre is 3, so the hairline covers 2.5 to 3.5 and the capsule 1 to 5.
// At a height of 600 the capsule starts at 266; below 68 its ends are clipped.
void SidebarResizeHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double centre = width() / 2.0;
    p.fillRect(QRectF(centre - 0.5, 0, 1, height()), palette::white(0.06));
    m_paintedOpacity = capsuleOpacity();
    if (const double opacity = m_paintedOpacity; opacity > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette::white(opacity));
        p.drawRoundedRect(QRectF(centre - 2, (height() - 68) / 2.0, 4, 68), 2, 2);
    }
}

// Hover changes are ignored during a drag, here and on leaving, so a pointer that slips off the
// moving strip starts no fade.
void SidebarResizeHandle::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (!m_workspace.state().isResizingRightSidebar)
        m_hover->hover(0);
}

void SidebarResizeHandle::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!m_workspace.state().isResizingRightSidebar)
        m_hover->hover(std::nullopt);
}

void SidebarResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Global, because the strip moves along with the sidebar and local positions would shift
    // during the drag.
    m_startX = event->globalPosition().x();
    m_hover->hover(0, false); // the drag shows its own capsule: no easing under it
    m_workspace.setResizingRightSidebar(true);
}

void SidebarResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    // Sends the whole distance since the press, not the last step: from 1000 to 980 is -20, so the
    // receiver must not add these values up.
    m_workspace.resizeRightSidebar(event->globalPosition().x() - m_startX);
}

void SidebarResizeHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_workspace.state().isResizingRightSidebar)
        return;
    // The hover flag keeps its value until the pointer next leaves or enters the strip.
    m_workspace.setResizingRightSidebar(false);
}

} // namespace frambolt
