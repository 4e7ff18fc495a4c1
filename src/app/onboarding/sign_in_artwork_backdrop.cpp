/*
 * Draws the sign-in pane's background in one paint event: a dark wash, the slideshow, the
 * atmosphere, then three gradients that shade the result. Two tickers only request repaints; the
 * picture itself is computed from the clock, the cycle origin and the last pointer position. Mouse
 * handlers just store or clear that position, and the next atmosphere tick shows the change.
 */
#include "app/onboarding/sign_in_artwork_backdrop.h"

#include "app/onboarding/animation_ticker.h"
#include "app/onboarding/canvas_geometry.h"
#include "app/onboarding/sign_in_atmosphere_painter.h"

#include <QMouseEvent>
#include <QPainter>

namespace frambolt {

SignInArtworkBackdrop::SignInArtworkBackdrop(std::vector<QImage> artworks, QWidget* parent)
    : QWidget(parent), m_slideshow(std::move(artworks), {QColor::fromRgbF(0.12f, 0.2f, 0.42f),
                                                         QColor::fromRgbF(0.16f, 0.1f, 0.26f),
                                                         QColor::fromRgbF(0.86f, 0.46f, 0.29f)}),
      m_origin(onboardingSecondsNow()),
      m_atmosphereTicker(new AnimationTicker(*this, 30, [this] { update(); }))
{
    setObjectName(QStringLiteral("signInArtwork"));
    // Without tracking, Qt sends move events only while a button is held, and the atmosphere would
    // not follow a hovering pointer.
    setMouseTracking(true);
    // The atmosphere repaints the whole pane at its rate; the slideshow keeps a clock of its
    // own so the artwork layer follows the cycle on its own terms.
    if (m_slideshow.artworkCount() > 1)
        m_artworkTicker = new AnimationTicker(*this, 30, [this] {
            // Between cross-fades the progress is 0 and the artwork stands still, so this clock
            // asks for no repaint then.
            if (ArtworkCycleState::at(onboardingSecondsNow(), m_origin, m_slideshow.artworkCount())
                    .transitionProgress > 0)
                update();
        });
}

// Moves the start of the cycle, in seconds on the onboarding clock, and repaints at once instead
// of waiting for a tick.
void SignInArtworkBackdrop::setCycleOrigin(double origin)
{
    m_origin = origin;
    update();
}

void SignInArtworkBackdrop::paintEvent(QPaintEvent*)
{
    // The time is read once so that slideshow and atmosphere show the same instant.
    const double t = onboardingSecondsNow();
    const QSizeF size(this->size());
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.24f));
    m_slideshow.paint(p, this->size(),
                      ArtworkCycleState::at(t, m_origin, m_slideshow.artworkCount()));
    paintSignInAtmosphere(p, size, t, normalisedPointer(m_pointer, size.width(), size.height()));
    QLinearGradient fall(QPointF(0, 0), QPointF(0, size.height()));
    fall.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.02f));
    fall.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.28f));
    p.fillRect(rect(), fall);
    // The sheen ends at the pane's centre; past it the gradient's default padding keeps the last
    // stop, which is fully transparent.
    QLinearGradient sheen(QPointF(0, 0), QPointF(size.width() / 2, size.height() / 2));
    sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.12f));
    sheen.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    p.fillRect(rect(), sheen);
    // The pane's own diagonal dimming.
    QLinearGradient dim(QPointF(0, 0), QPointF(size.width(), size.height()));
    dim.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.08f));
    dim.setColorAt(0.5, QColor::fromRgbF(0, 0, 0, 0));
    dim.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.12f));
    p.fillRect(rect(), dim);
}

void SignInArtworkBackdrop::mouseMoveEvent(QMouseEvent* event)
{
    m_pointer = event->position();
    QWidget::mouseMoveEvent(event);
}

void SignInArtworkBackdrop::leaveEvent(QEvent* event)
{
    // An empty position tells normalisedPointer that there is no pointer, rather than leaving the
    // glows and grid at the last place it was seen.
    m_pointer.reset();
    QWidget::leaveEvent(event);
}

} // namespace frambolt
