/*
 * Draws the caption into a transparent pixmap, then copies from that pixmap on each paint. The
 * first paint at a size makes the pixmap: paintLayer() lays out the card from the bottom-left
 * corner, stacks the word on top of it and returns the area both cover. paintEvent() keeps that
 * area in m_drawn and copies just its overlap with the region being repainted. A resize empties
 * the pixmap, which is the signal for the next paint to lay everything out again.
 */
#include "app/windows/onboarding/sign_in_artwork_caption.h"

#include "app/windows/onboarding/onboarding_colors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>

#include <algorithm>

namespace frambolt {

namespace {

constexpr int kCaptionPadding = 24;
constexpr int kSpacing = 10;
constexpr int kCardPadding = 14;

// Takes the font by value, so the widget's own font keeps its size and weight. Sizes are in
// pixels, which keeps the text in proportion to the fixed paddings whatever the screen's DPI.
QFont captionFont(QFont base, int pixelSize, QFont::Weight weight)
{
    base.setPixelSize(pixelSize);
    base.setWeight(weight);
    return base;
}

// The information mark: a ring with an "i", in `color`, `size` points wide.
void drawInfoMark(QPainter& p, const QRectF& box, const QColor& color)
{
    p.save();
    p.setPen(QPen(color, 1.2));
    p.setBrush(Qt::NoBrush);
    // The inset is half the 1.2 pen width, so the ring's outer edge just touches the box.
    p.drawEllipse(box.adjusted(0.6, 0.6, -0.6, -0.6));
    const double cx = box.center().x();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(cx, box.top() + box.height() * 0.3), 0.9, 0.9);
    p.drawRoundedRect(QRectF(cx - 0.7, box.top() + box.height() * 0.43, 1.4, box.height() * 0.33),
                      0.7, 0.7);
    p.restore();
}

} // namespace

SignInArtworkCaption::SignInArtworkCaption(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("signInArtworkCaption"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt must not fill the widget before painting, or the backdrop would be hidden wherever the
    // layer is transparent.
    setAttribute(Qt::WA_NoSystemBackground);
}

QString SignInArtworkCaption::heroWord()
{
    return QStringLiteral("Orvane");
}

QString SignInArtworkCaption::captionTitle()
{
    return QStringLiteral("Orvane worlds, cinematic skies, distant futures");
}

QString SignInArtworkCaption::captionDetail()
{
    return QStringLiteral("Atmospheric, surreal, luminous, mysterious");
}

void SignInArtworkCaption::resizeEvent(QResizeEvent* event)
{
    // A null pixmap marks the layer as stale; m_drawn is set again together with it.
    m_layer = {};
    QWidget::resizeEvent(event);
}

void SignInArtworkCaption::paintEvent(QPaintEvent* event)
{
    const qreal ratio = devicePixelRatioF();
    if (m_layer.isNull() && !size().isEmpty()) {
        m_layer = QPixmap(size() * ratio);
        // Set before the painter opens, so paintLayer() works in logical units: a 300 by 200
        // widget at ratio 2 gets 600 by 400 pixels.
        m_layer.setDevicePixelRatio(ratio);
        m_layer.fill(Qt::transparent);
        QPainter layer(&m_layer);
        // Clipped to the widget because the word is neither elided nor wrapped and can run past
        // the right edge.
        m_drawn = paintLayer(layer) & rect();
    }
    // Only the card and the word: the rest of the layer is transparent.
    const QRect area = m_drawn & event->rect();
    if (area.isEmpty())
        return;
    QPainter p(this);
    // In bands of rows: many rows at once are handed to the raster engine's thread pool on
    // every frame of the backdrop beneath.
    const int band = 64;
    for (int top = area.top(); top <= area.bottom(); top += band) {
        // QRect::bottom() is the last row itself, hence the + 1. Rows 100 to 249 give bands of 64,
        // 64 and 22.
        const QRect rows(area.left(), top, area.width(), std::min(band, area.bottom() + 1 - top));
        // The target is in logical units but the source is in the pixmap's own pixels, so the
        // source is scaled by the ratio.
        p.drawPixmap(rows, m_layer,
                     QRectF(rows.left() * ratio, rows.top() * ratio, rows.width() * ratio,
                            rows.height() * ratio));
    }
}

QRect SignInArtworkCaption::paintLayer(QPainter& p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area = rect();

    // The caption card, bottom-left.
    const QFont titleFont = captionFont(font(), 12, QFont::Normal);
    const QFont detailFont = captionFont(font(), 10, QFont::Normal);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics detailMetrics(detailFont);
    // What remains for text beside the 14 wide mark and its gap of 10: a width of 500 leaves 400.
    // Below 100 it turns negative, so it is clamped to 0 for eliding.
    const double available = area.width() - 2 * kCaptionPadding - 2 * kCardPadding - 14 - 10;
    const QString title =
        titleMetrics.elidedText(captionTitle(), Qt::ElideRight, int(std::max(0.0, available)));
    const QString detail =
        detailMetrics.elidedText(captionDetail(), Qt::ElideRight, int(std::max(0.0, available)));
    // Measured after eliding, so the card shrinks to its longer line.
    const double textWidth =
        std::max(titleMetrics.horizontalAdvance(title), detailMetrics.horizontalAdvance(detail));
    const double textHeight = titleMetrics.height() + 4 + detailMetrics.height();
    const QSizeF cardSize(2 * kCardPadding + 14 + 10 + textWidth, 2 * kCardPadding + textHeight);
    const QRectF card(QPointF(kCaptionPadding, area.bottom() - kCaptionPadding - cardSize.height()),
                      cardSize);
    QPainterPath cardShape;
    // Half a unit in, the 1 wide outline stays inside the card's bounds.
    cardShape.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    // The translucent dark fill stands in for the material blur X11 does not offer.
    p.fillPath(cardShape, QColor::fromRgbF(0.1f, 0.1f, 0.12f, 0.42f));
    p.setPen(QPen(onboarding::white(0.12), 1));
    p.drawPath(cardShape);
    const QRectF inner = card.adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding);
    drawInfoMark(p, QRectF(inner.left(), inner.top() + 2, 14, 14), onboarding::white(0.34));
    const double textLeft = inner.left() + 14 + 10;
    p.setFont(titleFont);
    p.setPen(onboarding::white(0.48));
    p.drawText(QRectF(textLeft, inner.top(), textWidth, titleMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setFont(detailFont);
    p.setPen(onboarding::white(0.28));
    p.drawText(QRectF(textLeft, inner.top() + titleMetrics.height() + 4, textWidth,
                      detailMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter, detail);

    // The hero word above the card, filled from white at 0.26 down to 0.04, 6 points left.
    const QFont heroFont = captionFont(font(), 109, QFont::Medium);
    const QFontMetrics heroMetrics(heroFont);
    const double heroBottom = card.top() - kSpacing;
    const QRectF hero(kCaptionPadding - 6, heroBottom - heroMetrics.height(), area.width(),
                      heroMetrics.height());
    QPainterPath word;
    // addText() takes the baseline, hence the ascent. A path lets the gradient fill the glyphs.
    word.addText(hero.left(), hero.top() + heroMetrics.ascent(), heroFont, heroWord());
    QLinearGradient fade(hero.topLeft(), hero.bottomLeft());
    fade.setColorAt(0, onboarding::white(0.26));
    fade.setColorAt(1, onboarding::white(0.04));
    p.fillPath(word, fade);
    // The margin takes in the outline and antialiased edges; anything outside this rectangle is
    // never copied to the screen.
    return (cardShape.boundingRect() | word.boundingRect()).adjusted(-2, -2, 2, 2).toAlignedRect();
}

} // namespace frambolt
