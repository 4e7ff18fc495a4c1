/*
 * Lets the user choose one of nine container positions on a small board, by click or drag, and
 * glides a marker to the choice. The binding holds the real selection; m_shown is the position the
 * marker was last sent to. followSelection compares the two and starts the spring when they
 * differ, and it runs from refresh(), from pick() and at each paint, so changes made elsewhere are
 * animated too. While the spring runs, the marker is drawn between m_from and the target by the
 * fraction m_glide.
 */
#include "editor/ui/inspector/annotation/container_position_picker.h"

#include "editor/model/annotation_look/annotation_look_rules.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/motion/spring_curve.h"
#include "core/main_thread_check.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace frambolt {

namespace palette = editor_palette;

ContainerPositionPicker::ContainerPositionPicker(
    EditorBinding<AnnotationContainerPosition> selection, QWidget* parent)
    : QWidget(parent), m_selection(std::move(selection)), m_spring(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("annotationContainerPositionPicker"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_spring->setDuration(kInteractiveSpringMilliseconds);
    m_spring->setStartValue(0.0);
    m_spring->setEndValue(1.0);
    m_spring->setEasingCurve(interactiveSpringCurve());
    // The spring carries only a fraction from 0 to 1. The points are worked out at drawing time,
    // so the target follows the board if it is resized during a glide.
    connect(m_spring, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_glide = value.toDouble();
        update();
    });
    // Dropping the starting point makes the marker rest exactly on its target.
    connect(m_spring, &QVariantAnimation::finished, this, [this] {
        m_glide = 1;
        m_from.reset();
        update();
    });
    // Taking the current selection here keeps the first paint from starting a glide.
    m_shown = m_selection.get();
}

void ContainerPositionPicker::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    followSelection();
    update();
}

void ContainerPositionPicker::followSelection()
{
    const AnnotationContainerPosition now = m_selection.get();
    if (m_shown == now)
        return;
    // From wherever the marker is drawn now, so a drag across the board glides on.
    const QRectF inner = innerRect();
    // This must come before the lines below: it reads m_glide, the old m_from and the spring's
    // running state. If the spring were stopped first, the marker would count as already arrived
    // and would jump to the old target before gliding on.
    m_from = m_shown ? selectedMarkerCentreTowards(*m_shown, inner) : std::optional<QPointF>{};
    m_shown = now;
    m_glide = 0;
    m_spring->stop();
    m_spring->start();
}

bool ContainerPositionPicker::isGliding() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_spring->state() == QAbstractAnimation::Running;
}

QPointF ContainerPositionPicker::selectedMarkerCentreTowards(AnnotationContainerPosition target,
                                                             const QRectF& inner) const
{
    const QPointF to = annotationContainerAnchorPoint(target, inner);
    // Without a starting point or a running spring the marker sits on the target itself.
    if (!m_from || !isGliding())
        return to;
    // Halfway, at 0.5, a glide from (10, 10) to (50, 30) is drawn at (30, 20).
    return *m_from + (to - *m_from) * m_glide;
}

QPointF ContainerPositionPicker::selectedMarkerCentre() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return selectedMarkerCentreTowards(m_shown.value_or(m_selection.get()), innerRect());
}

QRectF ContainerPositionPicker::boardRect() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {0, double(kHeaderHeight + 6), double(width()), 112};
}

QRectF ContainerPositionPicker::innerRect() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QRectF board = boardRect();
    // The rule is given only the board's size, so its rectangle is moved by the board's corner to
    // get widget coordinates, the ones mouse positions come in.
    return annotationContainerPickerInnerRect(board.size()).translated(board.topLeft());
}

QString ContainerPositionPicker::headerValueText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return annotationContainerPositionTitle(m_selection.get());
}

void ContainerPositionPicker::paintEvent(QPaintEvent*)
{
    followSelection(); // a change from elsewhere (an undo) glides as well
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = this->font();
    font.setPointSizeF(11);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(palette::white(0.82));
    const QRectF header(0, 0, width(), kHeaderHeight);
    painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Alignment"));
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setPen(palette::white(0.62));
    painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter, headerValueText());

    // Insetting by half a point keeps the 1-point outline within the board's rectangle instead of
    // straddling its edge.
    const QRectF board = boardRect().adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath plate;
    plate.addRoundedRect(board, 12, 12);
    painter.fillPath(plate, palette::white(0.04));
    painter.strokePath(plate, QPen(palette::white(0.08), 1));
    const QRectF inner = innerRect();
    painter.setPen(QPen(palette::white(0.16), 0.8));
    painter.drawLine(QPointF(inner.center().x(), inner.top()),
                     QPointF(inner.center().x(), inner.bottom()));
    painter.drawLine(QPointF(inner.left(), inner.center().y()),
                     QPointF(inner.right(), inner.center().y()));
    const AnnotationContainerPosition selected = m_selection.get();
    painter.setBrush(palette::white(0.5));
    painter.setPen(Qt::NoPen);
    // Relies on the nine positions having the enum values 0 to 8.
    for (int i = 0; i < 9; ++i) {
        const auto position = AnnotationContainerPosition(i);
        // The selected position gets no small dot, even while the marker is still on its way
        // there; the position being left already shows its dot again.
        if (position != selected)
            painter.drawEllipse(annotationContainerAnchorPoint(position, inner), 4, 4);
    }
    painter.setBrush(palette::white(0.98));
    painter.setPen(QPen(palette::white(0.95), 1));
    painter.drawEllipse(selectedMarkerCentre(), 6, 6);
}

void ContainerPositionPicker::pick(const QPointF& position)
{
    const AnnotationContainerPosition nearest =
        nearestAnnotationContainerPosition(position, innerRect());
    // A drag calls this for each mouse move, so the binding is written only when the nearest
    // position changes, not for every pixel.
    if (nearest != m_selection.get())
        m_selection.set(nearest);
    followSelection();
    update();
}

void ContainerPositionPicker::mousePressEvent(QMouseEvent* event)
{
    // A drag can only begin with the left button on the board. A press on the header leaves
    // m_dragging false, so the moves and the release after it do nothing.
    if (event->button() != Qt::LeftButton || !boardRect().contains(event->position()))
        return;
    m_dragging = true;
    pick(event->position());
}

void ContainerPositionPicker::mouseMoveEvent(QMouseEvent* event)
{
    // The pointer may leave the board during a drag; the position nearest to it is still picked.
    if (m_dragging)
        pick(event->position());
}

void ContainerPositionPicker::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    // The release point is picked as well, in case it differs from the last move.
    pick(event->position());
}

} // namespace frambolt
