/*
 * Paints clips, their titles and badges, compact bars and trim knobs through a caller's QPainter,
 * and builds or alters QImage pixels for waveforms and edge fades. Nothing is kept between calls:
 * a clip's whole appearance arrives in a TimelineClipLook, and a waveform image reaches the clip
 * through that struct's pointer. The badge's width comes from one function that both its painter
 * and the title layout use, so the room taken from a label matches what is drawn. The painting
 * functions restore the painter they are given; only the trim knob turns antialiasing on, while
 * the others draw with the caller's render hints.
 */
#include "editor/ui/timeline/timeline_paint.h"

#include "editor/ui/editor_icons.h"
#include "editor/ui/editor_palette.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace palette = editor_palette;

namespace {

const QColor kAnnotationBarGrey = palette::rgb(0.5333, 0.5333, 0.5333);

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Half the shorter side, so a clip narrower than it is tall still ends in round caps: 10 by 24
// gives 5, not 12.
double capsuleRadius(const QRectF& rect)
{
    return std::min(rect.height(), rect.width()) / 2;
}

} // namespace

QFont timelineFont(double pixelSize, QFont::Weight weight, bool monospaced)
{
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setWeight(weight);
    return font;
}

double cleanedAudioBadgeWidth(TimelineCleanedAudioBadgeDisplayMode mode)
{
    switch (mode) {
    case TimelineCleanedAudioBadgeDisplayMode::hidden: return 0;
    case TimelineCleanedAudioBadgeDisplayMode::iconOnly: return 14;
    case TimelineCleanedAudioBadgeDisplayMode::labeled: {
        const QFontMetricsF metrics(timelineFont(8, QFont::Normal));
        // Left inset 4, icon 8, gap 3, the measured word, right inset 4. The painter starts the
        // word at 15, which is 4 + 8 + 3, and uses the same font; change these numbers in both
        // places or the word runs out of its capsule.
        return 4 + 8 + 3 + metrics.horizontalAdvance(QStringLiteral("CLEANED")) + 4;
    }
    }
    // Reached only by a value outside the enumerators, which then takes up no room.
    return 0;
}

// The point is the middle of the badge's left edge, not its centre: both shapes grow to the right
// of it and extend equally above and below, 7 for the circle and 6 for the capsule.
void paintCleanedAudioBadge(QPainter& p, QPointF leftCentre,
                            TimelineCleanedAudioBadgeDisplayMode mode)
{
    if (mode == TimelineCleanedAudioBadgeDisplayMode::hidden)
        return;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(palette::black(0.3));
    const QColor foreground = palette::white(0.92);
    if (mode == TimelineCleanedAudioBadgeDisplayMode::iconOnly) {
        const QRectF circle(leftCentre.x(), leftCentre.y() - 7, 14, 14);
        p.drawEllipse(circle);
        editor_icons::drawIcon(p, QStringLiteral("checkmark.circle.fill"),
                               circle.adjusted(3, 3, -3, -3), foreground);
    } else {
        const double width = cleanedAudioBadgeWidth(mode);
        const QRectF capsule(leftCentre.x(), leftCentre.y() - 6, width, 12);
        p.drawRoundedRect(capsule, 6, 6);
        editor_icons::drawIcon(p, QStringLiteral("checkmark.circle.fill"),
                               QRectF(capsule.left() + 4, leftCentre.y() - 4, 8, 8), foreground);
        p.setFont(timelineFont(8, QFont::Normal));
        p.setPen(foreground);
        p.drawText(QRectF(capsule.left() + 15, capsule.top(), width - 15, 12),
                   Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("CLEANED"));
    }
    p.restore();
}

// Layers go on from back to front: body, outline, waveform, title, badge. Screen clips take their
// tint from the media kind and ignore both the row's colour and the hover flag; other clips have
// three looks, where selected wins over hovered.
void paintTimelineClip(QPainter& p, const TimelineClipLook& look)
{
    const QRectF& r = look.rect;
    const double radius = capsuleRadius(r);
    p.save();
    if (look.hidden)
        p.setOpacity(0.5);
    p.setPen(Qt::NoPen);
    if (look.screen) {
        const QColor tint = look.video ? palette::indigo(1) : palette::rgb(0, 0.48, 1);
        QLinearGradient body(r.topLeft(), r.bottomRight());
        body.setColorAt(0, withAlpha(tint, look.selected ? 0.98 : 0.88));
        body.setColorAt(1, withAlpha(tint, look.selected ? 0.86 : 0.72));
        p.setBrush(body);
        p.drawRoundedRect(r, radius, radius);
        // The sheen is a second fill over the same capsule, strongest at the top and gone at the
        // bottom, so it lightens the tint without replacing it.
        QLinearGradient sheen(r.topLeft(), r.bottomLeft());
        sheen.setColorAt(0, palette::white(look.selected ? 0.18 : 0.11));
        sheen.setColorAt(1, palette::white(0));
        p.setBrush(sheen);
        p.drawRoundedRect(r, radius, radius);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette::white(look.selected ? 0.95 : 0.22), 1));
        p.drawRoundedRect(r, radius, radius);
        p.setPen(QPen(withAlpha(tint, look.selected ? 0.48 : 0.3), 0.6));
        p.drawRoundedRect(r, radius, radius);
    } else {
        QLinearGradient body(r.topLeft(), r.topRight());
        // Both stops are the same grey, so an annotation's body stays flat and its selection or
        // hover shows only in the outline.
        if (look.annotation) {
            body.setColorAt(0, kAnnotationBarGrey);
            body.setColorAt(1, kAnnotationBarGrey);
        } else {
            body.setColorAt(0, look.selected  ? withAlpha(look.tint, 0.98)
                               : look.hovered ? withAlpha(look.tint, 0.93)
                                              : look.tint);
            body.setColorAt(1, withAlpha(look.tint, look.selected  ? 0.82
                                                    : look.hovered ? 0.74
                                                                   : 0.65));
        }
        p.setBrush(body);
        p.drawRoundedRect(r, radius, radius);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette::white(look.selected  ? 0.88
                                     : look.hovered ? 0.52
                                                    : 0.18),
                      look.selected  ? 1
                      : look.hovered ? 0.9
                                     : 0.8));
        p.drawRoundedRect(r, radius, radius);
    }
    if (look.waveform && !look.waveform->isNull()) {
        p.save();
        // setOpacity replaces the current value instead of adding to it, so the product is needed
        // to keep a hidden clip dimmed: 0.5 * 0.96 = 0.48.
        p.setOpacity(p.opacity() * 0.96);
        // The image is placed, not fitted. Its size in points is its pixel size divided by its
        // device pixel ratio, so it has to be made for this rectangle's size.
        p.drawImage(r.topLeft(), *look.waveform);
        p.restore();
    }
    if (!look.title.isEmpty()) {
        const double padding = look.title.padding;
        const QRectF inner(r.left() + padding, r.top(), std::max(r.width() - 2 * padding, 0.0),
                           r.height());
        // Intersecting keeps whatever clip the caller had set. The badge is never shortened, so on
        // a narrow clip this is what stops it at the clip's edge; the final restore lifts the clip
        // again.
        p.setClipRect(r, Qt::IntersectClip);
        const double badge = cleanedAudioBadgeWidth(look.title.badge);
        double x = inner.left();
        if (look.title.label) {
            const QFont font = timelineFont(9, QFont::DemiBold);
            const QFontMetricsF metrics(font);
            // The badge is paid for before the label: with 100 inside and a 14 wide badge the
            // label gets 100 - 14 - 4 = 82 and is elided to that.
            const double room = std::max(inner.width() - (badge > 0 ? badge + 4 : 0), 0.0);
            const QString text = metrics.elidedText(*look.title.label, Qt::ElideRight, room);
            if (look.waveform && !look.waveform->isNull() && !text.isEmpty()) {
                // White letters over the white bars of a waveform need a plate of their own.
                const double plateHeight = std::min(metrics.height() + 2, inner.height());
                const QRectF plate(x - 4, inner.center().y() - plateHeight / 2,
                                   metrics.horizontalAdvance(text) + 8, plateHeight);
                p.setPen(Qt::NoPen);
                p.setBrush(palette::black(0.72));
                p.drawRoundedRect(plate, plateHeight / 2, plateHeight / 2);
            }
            p.setFont(font);
            p.setPen(palette::white(0.92));
            p.drawText(QRectF(x, inner.top(), room, inner.height()),
                       Qt::AlignVCenter | Qt::AlignLeft, text);
            // The badge follows the text actually drawn, not the room reserved for it. A label
            // elided to nothing adds no gap, so the badge moves to the left padding.
            x += metrics.horizontalAdvance(text) + (text.isEmpty() ? 0 : 4);
        }
        paintCleanedAudioBadge(p, QPointF(x, inner.center().y()), look.title.badge);
    }
    p.restore();
}

void paintCompactBars(QPainter& p, const std::vector<QRectF>& bars, const QColor& color)
{
    // One path of thousands of sub-paths rasterises far slower: each bar is drawn alone.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (const QRectF& bar : bars) {
        // The radius is capped at 5 for large bars and at half the shorter side for small ones. A
        // 30 by 14 bar gets 5; a bar 1.2 wide gets 0.6, falls below 0.75 and is filled as a plain
        // rectangle.
        const double radius = std::min({bar.height() / 2, bar.width() / 2, 5.0});
        if (radius < 0.75)
            p.fillRect(bar, color);
        else
            p.drawRoundedRect(bar, radius, radius);
    }
    p.restore();
}

namespace {

// The share of a pixel kept by a fade `pixels` wide, `index` pixels in from its faded end:
// the fade's ramp sampled at the pixel's centre, in 1/256ths.
int layerFadeFactor(int index, int pixels)
{
    // A fade 4 pixels wide gives 32, 96, 160 and 224. The width must not be zero; the callers
    // below get here only inside a fade of at least one pixel.
    return int(std::lround((index + 0.5) / pixels * 256));
}

void scaleLayerPixel(QRgb& pixel, int factor)
{
    // Premultiplied: every channel scales alike.
    const uint rb = ((pixel & 0x00ff00ffu) * uint(factor) >> 8) & 0x00ff00ffu;
    // Two channels are scaled in one multiplication, each with eight spare bits above it. A factor
    // of at most 256 fits, since 255 * 256 stays below 65536; a larger one would spill into the
    // neighbouring channel. Alpha and green are shifted down first, so their products land in
    // place and need only the mask.
    const uint ag = (((pixel >> 8) & 0x00ff00ffu) * uint(factor)) & 0xff00ff00u;
    pixel = rb | ag;
}

} // namespace

void fadeLayerEdges(QImage& layer, const TimelineEdgeFades& fades, double bottom)
{
    // Leaving before the conversion keeps an unfaded layer's format and pixels untouched.
    if (!fades.left && !fades.right && bottom <= 0)
        return;
    if (layer.format() != QImage::Format_ARGB32_Premultiplied)
        layer.convertTo(QImage::Format_ARGB32_Premultiplied);
    // Done on the pixels: a gradient composited over the whole height costs many times more.
    const qreal ratio = layer.devicePixelRatio();
    const int w = layer.width();
    const int h = layer.height();
    // Fade widths come in points and the loops run in pixels: 12 points at a ratio of 1.5 are 18
    // pixels. The cap at the layer's own width keeps both side loops inside the scan line.
    const int side = std::min(int(std::lround(std::max(fades.width, 0.0) * ratio)), w);
    const int foot = std::min(int(std::lround(std::max(bottom, 0.0) * ratio)), h);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
        // Counted from the bottom, so the last row has index 0 and is the faintest. Where this
        // fade meets a side fade, or two side fades overlap on a narrow layer, the factors
        // multiply.
        if (y >= h - foot) {
            const int factor = layerFadeFactor(h - 1 - y, foot);
            for (int x = 0; x < w; ++x)
                scaleLayerPixel(line[x], factor);
        }
        for (int i = 0; i < side; ++i) {
            const int factor = layerFadeFactor(i, side);
            if (fades.left)
                scaleLayerPixel(line[i], factor);
            if (fades.right)
                scaleLayerPixel(line[w - 1 - i], factor);
        }
    }
}

// Devices that report pixels are taken at their word. Otherwise one wheel notch, 120 units of
// angle, scrolls 48 points, and a finer step of 60 scrolls 24. The sign is passed on unchanged.
QPointF timelineWheelDelta(const QWheelEvent& event)
{
    if (!event.pixelDelta().isNull())
        return event.pixelDelta();
    return QPointF(event.angleDelta()) / 120.0 * 48.0;
}

// Only the shadow and the knob follow the given diameter; the rings and dots have fixed sizes.
// Active wins over hovered, and hovering alone changes nothing but the knob's white.
void paintTimelineTrimHandle(QPainter& p, QPointF centre, double h, bool hovered, bool active)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const auto circle = [&](double diameter) {
        return QRectF(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
    };
    // Shadow, then knob, outline, inner rings and the grip dots.
    p.setPen(Qt::NoPen);
    p.setBrush(palette::black(0.32 * 0.5));
    p.drawEllipse(circle(h + 2).translated(0, 1));
    p.setBrush(palette::white(active ? 0.98 : hovered ? 0.94 : 0.9));
    p.drawEllipse(circle(h));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(palette::black(0.45), 0.9));
    p.drawEllipse(circle(h));
    p.setPen(QPen(palette::white(active ? 0.88 : 0.52), 1.1));
    p.drawEllipse(circle(5.5));
    p.setPen(QPen(palette::black(0.28), 0.6));
    p.drawEllipse(circle(3.2));
    p.setPen(Qt::NoPen);
    const QColor dot = palette::black(active ? 0.55 : 0.45);
    // Two columns of three dots around the centre, each offset being a dot's middle, hence the
    // shift by half of 1.2.
    for (const QPointF offset : {QPointF(-1, -1.8), QPointF(1, -1.8), QPointF(-1, 0), QPointF(1, 0),
                                 QPointF(-1, 1.8), QPointF(1, 1.8)})
        p.fillRect(QRectF(centre + offset - QPointF(0.6, 0.6), QSizeF(1.2, 1.2)), dot);
    p.restore();
}

QImage timelineWaveformImage(const std::vector<double>& levels, QSizeF size, qreal pixelRatio)
{
    if (levels.empty() || size.width() < 1 || size.height() < 1)
        return {};
    QImage image((size * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Clipped to the clip's capsule: a crowded waveform runs past the right edge.
    QPainterPath capsule;
    const double radius = std::min(size.width(), size.height()) / 2;
    capsule.addRoundedRect(QRectF(QPointF(), size), radius, radius);
    p.setClipPath(capsule);
    const double width = std::max(size.width() - 16, 1.0);
    const double c = double(levels.size());
    // A clip 46 wide with 10 levels has 30 to fill: (30 - 12) / 9 = 2 apart, and the last bar ends
    // at 38, 8 short of the edge. With 100 levels the gap would be negative, so 0.4 applies and
    // the bars run on until the capsule cuts them. A single level has no gap to divide by.
    const double gap = levels.size() == 1 ? 0.0 : std::max(0.4, (width - 1.2 * c) / (c - 1));
    const double pitch = 1.2 + gap;
    // The height less 4 above and 2 below. In a clip 24 high that leaves 18, so a level of 0.5 is
    // a bar 9 high from 13 to 22.
    const double usable = std::max(size.height() - 4 - 2, 5.0);
    std::vector<QRectF> bars;
    bars.reserve(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double value = levels[i];
        // Written as a negation so that NaN, which fails every comparison, gets the 2.5 stub along
        // with negative levels. Levels of 1 and more stop at the full height.
        const double height = !(value >= 0) ? 2.5
                              : value >= 1  ? usable
                                            : std::max(usable * value, 2.5);
        bars.emplace_back(8 + pitch * double(i), 4 + (usable - height), 1.2, height);
    }
    // Plain rectangles: rounding hundreds of 1.2 pt bars is invisible and costly.
    for (const QRectF& bar : bars)
        p.fillRect(bar.translated(0, 0.7), palette::black(0.24));
    // The gradient spans the whole image rather than each bar, so tall bars reach into the
    // brighter part and short ones stay dimmer.
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, palette::white(0.96));
    fill.setColorAt(0.5, palette::white(0.82));
    fill.setColorAt(1, palette::white(0.6));
    const QBrush brush(fill);
    for (const QRectF& bar : bars)
        p.fillRect(bar, brush);
    return image;
}

} // namespace frambolt
