/*
 * Lays one overlay pane at a time over a base widget and cross-fades between them. Each added pane
 * is wrapped in a backing that paints a blurred still picture of the base behind it. showOverlay()
 * makes the requested backing current and the previous one leaving, and a single animation drives
 * the opacity of both. The animation's finished handler removes the effects and hides the leaving
 * backing, so it has to run before another switch begins.
 */
#include "editor/ui/sidebar/sidebar_overlay_stack.h"

#include "editor/ui/editor_palette.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVariantAnimation>

namespace frambolt {

namespace palette = editor_palette;

namespace {

// A picture's frosted copy: shrunk in two smooth steps to a thirty-second and drawn back up,
// which leaves the colours and shapes under the material but no legible text.
QImage frosted(const QImage& picture)
{
    // A null picture stays null, and paintEvent() then leaves the picture out and paints just the
    // black layer and the edge.
    if (picture.isNull())
        return {};
    // A 300 by 800 picture goes to 75 by 200, then 9 by 25, then back to 300 by 800. The lower
    // bound of 1 matters for sides under 32: 20 / 32 is 0, and scaling to an empty size gives a
    // null image.
    const auto shrunk = [&picture](int factor) {
        return QSize(std::max(picture.width() / factor, 1), std::max(picture.height() / factor, 1));
    };
    return picture.scaled(shrunk(4), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(shrunk(32), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// The layout makes the backing the pane's parent; m_pane remains as the key backingOf() searches
// by.
SidebarOverlayBacking::SidebarOverlayBacking(QWidget* pane, QWidget* parent)
    : QWidget(parent), m_pane(pane)
{
    setObjectName(QStringLiteral("sidebarOverlayBacking"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pane);
}

void SidebarOverlayBacking::takeMaterial(QWidget& under)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The picture is a still: changes in the widget underneath do not show in it until the next
    // call.
    m_material = frosted(under.grab().toImage());
    update();
}

void SidebarOverlayBacking::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_material.isNull())
        p.drawImage(rect(), m_material);
    p.fillRect(rect(), palette::black(0.30));
    p.setPen(QPen(palette::white(0.08), 1));
    p.setBrush(Qt::NoBrush);
    // A pen of width 1 is centred on its path, so the half-pixel inset puts the line exactly on
    // the outermost pixels instead of cutting it in half at the border.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

SidebarOverlayStack::SidebarOverlayStack(QWidget* base, QWidget* parent)
    : QWidget(parent), m_base(base), m_fade(new QVariantAnimation(this))
{
    base->setParent(this);
    m_fade->setDuration(kFadeMilliseconds);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    // Either backing may be null, when the fade starts from or ends at the bare base. At an eased
    // value of 0.25 the incoming one has opacity 0.25 and the leaving one 0.75.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        if (m_current)
            if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_current->graphicsEffect()))
                effect->setOpacity(t);
        if (m_leaving)
            if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_leaving->graphicsEffect()))
                effect->setOpacity(1 - t);
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        // The effect renders the pane off screen: it goes once the fade is over.
        if (m_current)
            m_current->setGraphicsEffect(nullptr);
        if (m_leaving) {
            m_leaving->hide();
            m_leaving->setGraphicsEffect(nullptr);
            m_leaving = nullptr;
        }
    });
}

void SidebarOverlayStack::addOverlay(QWidget* pane)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto* backing = new SidebarOverlayBacking(pane, this);
    // Sized by hand because there is no layout; resizeEvent() takes care of later changes.
    backing->setGeometry(rect());
    backing->hide();
    m_backings.push_back(backing);
}

// Gives null for a pane that was not added, which showOverlay() treats like a request for the base
// alone.
SidebarOverlayBacking* SidebarOverlayStack::backingOf(QWidget* pane) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (SidebarOverlayBacking* backing : m_backings)
        if (backing->pane() == pane)
            return backing;
    return nullptr;
}

QWidget* SidebarOverlayStack::currentOverlay() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_current ? m_current->pane() : nullptr;
}

bool SidebarOverlayStack::isFading() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_fade->state() == QAbstractAnimation::Running;
}

void SidebarOverlayStack::showOverlay(QWidget* pane)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    SidebarOverlayBacking* next = pane ? backingOf(pane) : nullptr;
    // Asking again for the pane that is fading in leaves its fade running.
    if (next == m_current)
        return;
    // A fade still running ends where it was heading.
    if (isFading()) {
        // stop() does not emit finished, so it is emitted by hand to run the clean-up. Otherwise
        // m_leaving would be overwritten below and its backing would stay visible, half faded. If
        // chat is giving way to versions when publish is asked for, chat is hidden, versions turns
        // opaque, and then versions fades out.
        m_fade->stop();
        emit m_fade->finished();
    }
    m_leaving = m_current;
    m_current = next;
    if (m_current) {
        m_current->setGeometry(rect());
        // Taken from the base and not from the stack, so the outgoing overlay is not in the
        // picture.
        m_current->takeMaterial(*m_base);
        // The effect starts at opacity 0 and is set before show(), or the pane could flash up
        // opaque for a frame.
        fade(m_current, true);
        m_current->show();
        m_current->raise();
    }
    if (m_leaving)
        fade(m_leaving, false);
    m_fade->start();
}

void SidebarOverlayStack::fade(SidebarOverlayBacking* backing, bool in)
{
    auto* effect = new QGraphicsOpacityEffect(backing);
    effect->setOpacity(in ? 0 : 1);
    // The widget takes ownership of the effect and deletes the one it had before.
    backing->setGraphicsEffect(effect);
}

void SidebarOverlayStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The material stretches with the sidebar; a fresh one is taken when an overlay opens.
    m_base->setGeometry(rect());
    // Hidden backings are resized too, so they fit when they are next shown.
    for (SidebarOverlayBacking* backing : m_backings)
        backing->setGeometry(rect());
}

} // namespace frambolt
