#include "app/windows/onboarding/sign_in_backdrop_frame.h"

#include "app/windows/onboarding/banded_image_draw.h"
#include "render/effects/image_blend.h"

#include <QLinearGradient>
#include <QPainter>

#include <cstring>

namespace frambolt {

namespace {

const QColor kUnderArtwork = QColor::fromRgbF(0, 0, 0, 0.24f);

void paintShading(QPainter& p, QSizeF size)
{
    const QRectF area(QPointF(0, 0), size);
    QLinearGradient fall(QPointF(0, 0), QPointF(0, size.height()));
    fall.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.02f));
    fall.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.28f));
    p.fillRect(area, fall);
    QLinearGradient sheen(QPointF(0, 0), QPointF(size.width() / 2, size.height() / 2));
    sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.12f));
    sheen.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    p.fillRect(area, sheen);
    // The pane's own diagonal dimming.
    QLinearGradient dim(QPointF(0, 0), QPointF(size.width(), size.height()));
    dim.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.08f));
    dim.setColorAt(0.5, QColor::fromRgbF(0, 0, 0, 0));
    dim.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.12f));
    p.fillRect(area, dim);
}

// `band` made at least `rows` high and `width` wide when it is not; true when it was made
// again (its pixels then undefined).
bool readyBand(QImage& band, int width, int rows)
{
    if (band.width() == width && band.height() >= rows)
        return false;
    band = QImage(width, rows, QImage::Format_ARGB32_Premultiplied);
    return true;
}

} // namespace

SignInBackdropFrame::SignInBackdropFrame(std::vector<QImage> artworks,
                                         std::array<QColor, 3> fallbackGradient)
    : m_slideshow(std::move(artworks), fallbackGradient)
{
}

void SignInBackdropFrame::paint(QPainter& painter, QSize size, double t, double cycleOrigin,
                                QPointF pointer)
{
    if (size.isEmpty())
        return;
    const ArtworkCycleState state = ArtworkCycleState::at(t, cycleOrigin, artworkCount());
    const QImage& base = this->base(size, state);
    const QImage& shade = shading(size);
    if (!m_baseOpaque && m_underlay) {
        m_atmosphere.prepare(size, t, pointer);
        paintOverUnderlay(painter, size, base, shade);
        return;
    }
    if (!m_baseOpaque) {
        // What lies beneath shows through: each picture is drawn over it in turn, rounded as
        // the painter rounds each step.
        const QImage& group = m_atmosphere.group(size, t, pointer);
        for (const QImage* picture : {&base, &group, &shade})
            drawImageInBands(painter, *picture);
        return;
    }
    m_atmosphere.prepare(size, t, pointer);
    still(base, shade);
    // The group is made a band at a time and stacked with the other two pictures' rows while
    // it is in the cache, and a row no stroke crosses is the still frame's; an opaque base
    // makes an opaque frame, which replaces what lay beneath.
    drawOpaqueBandsAsMade(painter, size, [&](int top, int rows, QImage& band) {
        readyBand(m_groupBand, size.width(), rows);
        for (int y = top; y < top + rows;) {
            if (!m_atmosphere.rowHasStroke(y)) {
                stillRow(y, base, shade, band, y - top);
                ++y;
                continue;
            }
            const int first = y;
            while (y < top + rows && m_atmosphere.rowHasStroke(y))
                ++y;
            const int count = y - first;
            m_atmosphere.groupRows(first, count, m_groupBand);
            QImage into = rowsOf(band, first - top, count);
            stackOver(into, rowsOf(base, first, count),
                      rowsOf(std::as_const(m_groupBand), 0, count), rowsOf(shade, first, count));
        }
    });
}

void SignInBackdropFrame::setUnderlay(std::optional<QColor> colour)
{
    if (colour && colour->alpha() != 255)
        colour.reset();
    if (colour != m_underlay)
        m_underlayBand = QImage();
    m_underlay = colour;
}

void SignInBackdropFrame::readyStackBands(int width, int rows)
{
    readyBand(m_groupBand, width, rows);
    if (readyBand(m_underlayBand, width, rows))
        m_underlayBand.fill(*m_underlay);
    if (readyBand(m_clearBand, width, rows))
        m_clearBand.fill(Qt::transparent);
}

void SignInBackdropFrame::paintOverUnderlay(QPainter& painter, QSize size, const QImage& base,
                                            const QImage& shade)
{
    // (underlay ∘ base ∘ group) and then the shading over that with nothing above it: each
    // over-step rounded as the painter's, in the order it draws them.
    drawOpaqueBandsAsMade(painter, size, [&](int top, int rows, QImage& band) {
        readyStackBands(size.width(), rows);
        m_atmosphere.groupRows(top, rows, m_groupBand);
        QImage into = rowsOf(band, 0, rows);
        stackOver(into, rowsOf(std::as_const(m_underlayBand), 0, rows), rowsOf(base, top, rows),
                  rowsOf(std::as_const(m_groupBand), 0, rows));
        stackOver(into, into, rowsOf(shade, top, rows),
                  rowsOf(std::as_const(m_clearBand), 0, rows));
    });
}

void SignInBackdropFrame::stillRow(int y, const QImage& base, const QImage& shade, QImage& band,
                                   int bandRow)
{
    // Most rows are one copy: the row is reached through its pointer, and a view of it is
    // made only when it has to be stacked.
    uchar* out = band.scanLine(bandRow);
    const std::size_t rowBytes = std::size_t(band.width()) * 4;
    const std::uint32_t colour = m_atmosphere.scanLineColour(y);
    if (colour == 0) {
        std::memcpy(out, m_stillFrame.constScanLine(y), rowBytes);
        return;
    }
    // The row under its scan line alone: the same whenever that colour comes back.
    std::vector<LitRow>& kept = m_litRows[std::size_t(y)];
    for (const LitRow& row : kept)
        if (row.colour == colour) {
            std::memcpy(out, row.pixels.data(), rowBytes);
            return;
        }
    m_atmosphere.groupRows(y, 1, m_groupBand);
    QImage into = rowsOf(band, bandRow, 1);
    stackOver(into, rowsOf(base, y, 1), rowsOf(std::as_const(m_groupBand), 0, 1),
              rowsOf(shade, y, 1));
    // A few colours each: a row under the sweeping band meets many, once each.
    if (kept.size() >= kLitRowColours)
        kept.erase(kept.begin());
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(into.constScanLine(0));
    kept.push_back({colour, std::vector<std::uint32_t>(pixels, pixels + into.width())});
}

const QImage& SignInBackdropFrame::still(const QImage& base, const QImage& shade)
{
    const std::uint64_t generation = m_atmosphere.stillGeneration();
    if (m_stillFrame.size() != base.size() || m_stillFrameBase != m_baseGeneration ||
        m_stillFrameGroup != generation) {
        if (m_stillFrame.size() != base.size())
            m_stillFrame = QImage(base.size(), QImage::Format_ARGB32_Premultiplied);
        stackOver(m_stillFrame, base, m_atmosphere.still(), shade);
        m_litRows.assign(std::size_t(base.height()), {});
        m_stillFrameBase = m_baseGeneration;
        m_stillFrameGroup = generation;
    }
    return m_stillFrame;
}

bool SignInBackdropFrame::paintsOpaque(QSize size, double t, double cycleOrigin)
{
    if (m_underlay)
        return !size.isEmpty();
    return m_slideshow.paintsOpaque(size, ArtworkCycleState::at(t, cycleOrigin, artworkCount()));
}

const QImage& SignInBackdropFrame::base(QSize size, const ArtworkCycleState& state)
{
    const bool atRest = !state.drawsNext() && state.transitionProgress == 0;
    const std::int64_t index =
        m_slideshow.artworkCount() > 0 ? state.currentIndex % m_slideshow.artworkCount() : 0;
    // A cross-fade is drawn on every tick; the picture at rest is kept until the artwork or
    // the size changes.
    if (atRest && size == m_baseSize && index == m_baseIndex)
        return m_base;
    if (m_base.size() != size)
        m_base = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_base.fill(Qt::transparent);
    QPainter p(&m_base);
    p.fillRect(m_base.rect(), kUnderArtwork);
    m_slideshow.paint(p, size, state);
    p.end();
    ++m_baseGeneration;
    m_baseOpaque = atRest && m_slideshow.paintsOpaque(size, state);
    m_baseSize = atRest ? size : QSize();
    m_baseIndex = index;
    return m_base;
}

const QImage& SignInBackdropFrame::shading(QSize size)
{
    if (m_shading.size() != size) {
        m_shading = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_shading.fill(Qt::transparent);
        QPainter p(&m_shading);
        paintShading(p, QSizeF(size));
    }
    return m_shading;
}

} // namespace frambolt
