#include "render/compositor/rounded_rect_coverage.h"

#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace frambolt {

namespace {

// Target pixel centre (x, y) to shape coordinates: (a·x + b·y + c, d·x + e·y + f) divided by
// g·x + h·y + i.
struct Projection {
    double a, b, c, d, e, f, g, h, i;
};

Projection projectionOf(const QTransform& t)
{
    return {t.m11(), t.m21(), t.m31(), t.m12(), t.m22(), t.m32(), t.m13(), t.m23(), t.m33()};
}

// A rounded rectangle about its centre: half its width and height, and its corner radius.
struct RoundedBox {
    double cx = 0;
    double cy = 0;
    double hx = 0;
    double hy = 0;
    double radius = 0;

    bool empty() const { return hx <= 0 || hy <= 0; }
};

// The rectangle of its points within `inset` of its centre-facing sides (negative: beyond).
struct Box {
    double left, top, right, bottom;
};

Box insetBox(const RoundedBox& s, double insetX, double insetY)
{
    return {s.cx - s.hx + insetX, s.cy - s.hy + insetY, s.cx + s.hx - insetX, s.cy + s.hy - insetY};
}

// The part [lo, hi] of a target row (pixel centre x) whose shape points lie in `box`, in
// front of the viewer.
struct Span {
    double lo = -1e300;
    double hi = 1e300;

    bool empty() const { return !(lo <= hi); }
};

Span spanInBox(const Projection& m, double py, const Box& box)
{
    const double u0 = m.b * py + m.c;
    const double v0 = m.e * py + m.f;
    const double w0 = m.h * py + m.i;
    Span span;
    // Keeps the x with k·x + c >= 0.
    const auto keep = [&span](double k, double c) {
        if (k > 0)
            span.lo = std::max(span.lo, -c / k);
        else if (k < 0)
            span.hi = std::min(span.hi, -c / k);
        else if (c < 0)
            span = {1, 0};
    };
    keep(m.g, w0 - 1e-9);
    keep(m.a - box.left * m.g, u0 - box.left * w0);
    keep(box.right * m.g - m.a, box.right * w0 - u0);
    keep(m.d - box.top * m.g, v0 - box.top * w0);
    keep(box.bottom * m.g - m.d, box.bottom * w0 - v0);
    return span;
}

// The part of the row surely inside `s` by `margin`: the union of its two inset crosses.
Span coreSpan(const Projection& m, double py, const RoundedBox& s, double margin)
{
    if (s.empty())
        return {1, 0};
    const double corner = std::max(s.radius, margin);
    const Span wide = spanInBox(m, py, insetBox(s, margin, corner));
    const Span tall = spanInBox(m, py, insetBox(s, corner, margin));
    if (wide.empty())
        return tall;
    if (tall.empty() || wide.hi < tall.lo || tall.hi < wide.lo)
        return wide.hi - wide.lo >= tall.hi - tall.lo ? wide : tall;
    return {std::min(wide.lo, tall.lo), std::max(wide.hi, tall.hi)};
}

// The coverage (0…1) of `s` at target pixel centre (px, py): half a pixel less the signed
// distance to its edge, measured in target pixels across the edge.
double coverageAt(const Projection& m, const RoundedBox& s, double px, double py)
{
    if (s.empty())
        return 0;
    const double w = m.g * px + m.h * py + m.i;
    if (!(w > 1e-9))
        return 0;
    const double iw = 1 / w;
    const double u = (m.a * px + m.b * py + m.c) * iw;
    const double v = (m.d * px + m.e * py + m.f) * iw;
    const double x = u - s.cx;
    const double y = v - s.cy;
    const double qx = std::abs(x) - (s.hx - s.radius);
    const double qy = std::abs(y) - (s.hy - s.radius);
    const double mx = std::max(qx, 0.0);
    const double my = std::max(qy, 0.0);
    const double outside = std::sqrt(mx * mx + my * my);
    const double distance = outside + std::min(std::max(qx, qy), 0.0) - s.radius;
    // The direction of the nearest edge, and how fast the distance grows per target pixel.
    double nx = qx > qy ? 1 : 0;
    double ny = 1 - nx;
    if (outside > 0) {
        nx = mx / outside;
        ny = my / outside;
    }
    // The rows of the inverse mapping's derivative: how u and v change per target pixel.
    const double ux = (m.a - u * m.g) * iw;
    const double uy = (m.b - u * m.h) * iw;
    const double vx = (m.d - v * m.g) * iw;
    const double vy = (m.e - v * m.h) * iw;
    const auto ramp = [](double d, double gx, double gy) {
        const double growth = std::sqrt(gx * gx + gy * gy);
        if (!(growth > 1e-12))
            return d < 0 ? 1.0 : 0.0;
        return std::clamp(0.5 - d / growth, 0.0, 1.0);
    };
    nx = std::copysign(nx, x);
    ny = std::copysign(ny, y);
    const double rounded = ramp(distance, nx * ux + ny * vx, nx * uy + ny * vy);
    // Near a corner sharper than a pixel the two sides cut the pixel each on its own; their
    // product is the closer guess there.
    const double sides = ramp(std::abs(x) - s.hx, ux, uy) * ramp(std::abs(y) - s.hy, vx, vy);
    return std::min(rounded, sides);
}

// The first pixel, not before `least`, whose centre lies at or after `x`; and the last, not
// after `most`, whose centre lies at or before it.
int pixelAtOrAfter(double x, int least)
{
    return int(std::max(std::ceil(x - 0.5), double(least)));
}

int pixelAtOrBefore(double x, int most)
{
    return int(std::min(std::floor(x - 0.5), double(most)));
}

uchar toByte(double coverage)
{
    return uchar(coverage * 255 + 0.5);
}

// The largest step in shape units that one target pixel makes at the shape's corners.
double largestPixelFootprint(const Projection& m, const std::array<QPointF, 4>& corners)
{
    double largest = 0;
    for (const QPointF& q : corners) {
        const double w = m.g * q.x() + m.h * q.y() + m.i;
        const double u = (m.a * q.x() + m.b * q.y() + m.c) / w;
        const double v = (m.d * q.x() + m.e * q.y() + m.f) / w;
        const double j11 = (m.a - u * m.g) / w;
        const double j12 = (m.b - u * m.h) / w;
        const double j21 = (m.d - v * m.g) / w;
        const double j22 = (m.e - v * m.h) / w;
        largest = std::max(largest, std::sqrt(j11 * j11 + j12 * j12 + j21 * j21 + j22 * j22));
    }
    return largest;
}

CoverageMask drawnCoverage(const QTransform& toTarget, const QSizeF& size, const RoundedBox& outer,
                           const RoundedBox& inner, const QRect& clip)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size), outer.radius, outer.radius);
    if (!inner.empty())
        path.addRoundedRect(
            QRectF(inner.cx - inner.hx, inner.cy - inner.hy, 2 * inner.hx, 2 * inner.hy),
            inner.radius, inner.radius);
    return coverageMask(toTarget.map(path), clip);
}

} // namespace

bool roundedRectCovers(const QTransform& toTarget, const QSizeF& size, double cornerRadius,
                       const QRect& area)
{
    bool invertible = false;
    const QTransform inverse = toTarget.inverted(&invertible);
    const double hx = size.width() / 2;
    const double hy = size.height() / 2;
    const double radius = std::max(cornerRadius, 0.0);
    if (!invertible || area.isEmpty() || !(hx > 0) || !(hy > 0) || radius > std::min(hx, hy))
        return false;
    // The area's pre-image is the convex quad of its corners' (all in front of the viewer),
    // and the shape is convex: the quad lies inside when its corners do.
    const QRectF reach = QRectF(area).adjusted(-2, -2, 2, 2);
    const std::array<QPointF, 4> corners{reach.topLeft(), reach.topRight(), reach.bottomRight(),
                                         reach.bottomLeft()};
    const Projection m = projectionOf(inverse);
    for (const QPointF& c : corners) {
        const double w = m.g * c.x() + m.h * c.y() + m.i;
        if (!(w > 1e-9))
            return false;
        const double x = std::abs((m.a * c.x() + m.b * c.y() + m.c) / w - hx);
        const double y = std::abs((m.d * c.x() + m.e * c.y() + m.f) / w - hy);
        if (!(x < hx && y < hy))
            return false;
        const double qx = x - (hx - radius);
        const double qy = y - (hy - radius);
        if (qx > 0 && qy > 0 && qx * qx + qy * qy >= radius * radius)
            return false;
    }
    return true;
}

CoverageMask roundedRectCoverage(const QTransform& toTarget, const QSizeF& size,
                                 double cornerRadius, const QRect& clip, double ringWidth)
{
    CoverageMask result;
    bool invertible = false;
    const QTransform inverse = toTarget.inverted(&invertible);
    if (!invertible || size.width() <= 0 || size.height() <= 0)
        return result;
    const double hx = size.width() / 2;
    const double hy = size.height() / 2;
    const double radius = std::max(cornerRadius, 0.0);
    RoundedBox outer{hx, hy, hx, hy, radius};
    RoundedBox inner{hx, hy, hx - ringWidth, hy - ringWidth, 0};
    const bool ring = ringWidth > 0;
    if (ring) {
        // A border is a line half its width inside the edge: its outer corners keep the
        // window's radius while the line's own radius stays positive, its inner ones are the
        // line's radius less half the width.
        outer.radius = radius > ringWidth / 2 ? radius : 0;
        inner.radius = std::max(radius - ringWidth, 0.0);
    } else {
        inner.hx = inner.hy = 0;
    }

    const std::array<QPointF, 4> corners{QPointF(0, 0), QPointF(size.width(), 0),
                                         QPointF(size.width(), size.height()),
                                         QPointF(0, size.height())};
    // Beyond half the shorter side the corners turn elliptic: those are drawn.
    const bool elliptic = radius > std::min(hx, hy);
    std::array<QPointF, 4> mapped;
    for (size_t k = 0; k < corners.size(); ++k) {
        const QPointF c = corners[k];
        const double w = toTarget.m13() * c.x() + toTarget.m23() * c.y() + toTarget.m33();
        if (elliptic || !(w > 1e-9))
            return drawnCoverage(toTarget, size, outer, inner, clip);
        mapped[k] = toTarget.map(c);
    }
    const QRect area = QPolygonF(QList<QPointF>(mapped.begin(), mapped.end()))
                           .boundingRect()
                           .toAlignedRect()
                           .adjusted(-1, -1, 1, 1)
                           .intersected(clip);
    if (area.isEmpty())
        return result;
    const Projection m = projectionOf(inverse);
    // Pixels further than this (in shape units) from the edge are wholly in or out.
    const double margin = 1.5 * largestPixelFootprint(m, mapped) + 1e-6;

    result.topLeft = area.topLeft();
    result.mask = QImage(area.size(), QImage::Format_Alpha8);
    result.mask.fill(0);
    // Inside the core a window is whole and a ring empty.
    const RoundedBox& solid = ring ? inner : outer;
    const uchar coreValue = ring ? 0 : 255;
    const Box reach = insetBox(outer, -margin, -margin);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const double py = y + 0.5;
        const Span near = spanInBox(m, py, reach);
        if (near.empty())
            continue;
        uchar* row = result.mask.scanLine(y - area.top()) - area.left();
        const int first = pixelAtOrAfter(near.lo, area.left());
        const int last = pixelAtOrBefore(near.hi, area.right());
        const Span core = coreSpan(m, py, solid, margin);
        int coreFirst = last + 1;
        int coreLast = last;
        if (!core.empty()) {
            coreFirst = pixelAtOrAfter(core.lo, first);
            coreLast = pixelAtOrBefore(core.hi, last);
            if (coreFirst > coreLast)
                coreFirst = coreLast = last + 1;
        }
        for (int x = first; x <= last; ++x) {
            if (x == coreFirst) {
                std::memset(row + x, coreValue, size_t(coreLast - coreFirst + 1));
                x = coreLast;
                continue;
            }
            double c = coverageAt(m, outer, x + 0.5, py);
            if (ring && c > 0)
                c = std::max(c - coverageAt(m, inner, x + 0.5, py), 0.0);
            row[x] = toByte(c);
        }
    }
    return result;
}

} // namespace frambolt
