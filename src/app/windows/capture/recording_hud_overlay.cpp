/*
 * Draws the dashed frame, its eight handle marks and the optional badges around a recorded area,
 * in a borderless window that lets input through. The constructor settles all that the drawing
 * depends on. paintContent() then serves two callers: paintEvent() for the screen, and the
 * constructor itself for the window shape when no compositing manager runs. The layout is kept
 * y-up, and down() flips each rectangle just before it is used.
 */
#include "app/windows/capture/recording_hud_overlay.h"

#include "app/windows/capture/capture_screen_space.h"

#include "core/main_thread_check.h"
#include "editor/ui/editor_palette.h"

#include <QBitmap>
#include <QFontMetricsF>
#include <QPainter>

namespace frambolt {
namespace {

constexpr double frameOutset = 2;

} // namespace

RecordingHUDOverlay::RecordingHUDOverlay(const QRect& screenGeometry,
                                         const RecordingSelectionHUDLayout& layout,
                                         CaptureMode mode, bool showsBadges,
                                         bool hasCompositingManager)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus),
      m_layout(layout), m_mode(mode), m_showsBadges(showsBadges),
      m_dims(hasCompositingManager && mode == CaptureMode::region)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWindowTitle(QStringLiteral("Frambolt recording frame"));
    setGeometry(screenGeometry);
    if (!hasCompositingManager) {
        // Shape the window to its painted pixels: the rest shows what lies below.
        QImage shape(screenGeometry.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage starts with undefined pixels, and any stray alpha would become part of the
        // window shape.
        shape.fill(Qt::transparent);
        QPainter painter(&shape);
        paintContent(painter);
        painter.end();
        setMask(QBitmap::fromImage(shape.createAlphaMask()));
    }
}

QRectF RecordingHUDOverlay::down(const QRectF& up) const
{
    return capture_screen_space::flipped(up, height());
}

QRectF RecordingHUDOverlay::recordedArea() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return down(m_layout.selectionRect);
}

void RecordingHUDOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source mode replaces what is there with transparent pixels; under SourceOver a transparent
    // fill would change nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintContent(painter);
}

void RecordingHUDOverlay::paintContent(QPainter& painter) const
{
    const QRectF area = recordedArea();
    // Nothing is painted over the recorded pixels.
    painter.setClipRegion(QRegion(rect()) - QRegion(area.toAlignedRect()));
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_dims)
        painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.34f));

    // The 1.5 wide pen is centred 2 outside the area, so the line covers 1.25 to 2.75 outside and
    // stays clear of the edge.
    const QRectF frame = area.adjusted(-frameOutset, -frameOutset, frameOutset, frameOutset);
    QPen dashed(editor_palette::white(0.95), 1.5);
    // Dash lengths count in pen widths: 6 / 1.5 = 4 widths draws 6 pixels, followed by a gap of 4.
    dashed.setDashPattern({6 / 1.5, 4 / 1.5});
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    painter.setPen(QPen(editor_palette::white(0.95), 1.5));
    const QPointF marks[] = {
        frame.topLeft(),     {frame.center().x(), frame.top()},
        frame.topRight(),    {frame.right(), frame.center().y()},
        frame.bottomRight(), {frame.center().x(), frame.bottom()},
        frame.bottomLeft(),  {frame.left(), frame.center().y()},
    };
    // Each circle has radius 5 around a point 2 outside the area, so the clip cuts off the part
    // that would reach into it.
    for (const QPointF& mark : marks)
        painter.drawEllipse(mark, 5, 5);

    if (!m_showsBadges)
        return;
    // Must match the font in the HUD service's badgeTextWidth(), which measured these texts for
    // the layout; changing one alone makes badge widths and texts disagree.
    QFont font;
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    for (const auto& badge : m_layout.badges) {
        const QRectF r = down(badge.frame);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.44f));
        painter.drawRoundedRect(r, 8, 8);
        painter.setPen(editor_palette::white(0.96));
        painter.drawText(r, Qt::AlignCenter, badge.text);
    }
}

} // namespace frambolt
