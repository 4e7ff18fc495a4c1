#include "app/windows/onboarding/sign_in_artwork_backdrop.h"

#include "app/windows/onboarding/animation_ticker.h"
#include "app/flows/onboarding/canvas_geometry.h"
#include "core/main_thread_check.h"

#include <QMouseEvent>
#include <QPainter>

namespace frambolt {

const std::array<QColor, 3> SignInArtworkBackdrop::kFallbackGradient{
    QColor::fromRgbF(0.12f, 0.2f, 0.42f), QColor::fromRgbF(0.16f, 0.1f, 0.26f),
    QColor::fromRgbF(0.86f, 0.46f, 0.29f)};

SignInArtworkBackdrop::SignInArtworkBackdrop(std::vector<QImage> artworks, QWidget* parent)
    : QWidget(parent), m_frame(std::move(artworks), kFallbackGradient),
      m_origin(onboardingSecondsNow()), m_underlay(palette().color(QPalette::Window)),
      m_atmosphereTicker(new AnimationTicker(*this, 30, [this] { update(); }))
{
    m_frame.setUnderlay(m_underlay);
    setObjectName(QStringLiteral("signInArtwork"));
    setMouseTracking(true);
    // Every tick repaints the pane whole: drawing what lies beneath here, only where the
    // frame lets it through, spares the window painting its background under it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The atmosphere repaints the whole pane at its rate; the slideshow keeps a clock of its
    // own so the artwork layer follows the cycle on its own terms.
    if (m_frame.artworkCount() > 1)
        m_artworkTicker = new AnimationTicker(*this, 30, [this] {
            if (ArtworkCycleState::at(onboardingSecondsNow(), m_origin, m_frame.artworkCount())
                    .transitionProgress > 0)
                update();
        });
}

void SignInArtworkBackdrop::setUnderlay(QColor colour)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_underlay = colour;
    m_frame.setUnderlay(colour);
    update();
}

void SignInArtworkBackdrop::setCycleOrigin(double origin)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_origin = origin;
    update();
}

void SignInArtworkBackdrop::paintEvent(QPaintEvent*)
{
    const QSize size = this->size();
    const double now = onboardingSecondsNow();
    QPainter p(this);
    if (!m_frame.paintsOpaque(size, now, m_origin))
        p.fillRect(rect(), m_underlay);
    m_frame.paint(p, size, now, m_origin,
                  normalisedPointer(m_pointer, size.width(), size.height()));
}

void SignInArtworkBackdrop::mouseMoveEvent(QMouseEvent* event)
{
    m_pointer = event->position();
    QWidget::mouseMoveEvent(event);
}

void SignInArtworkBackdrop::leaveEvent(QEvent* event)
{
    m_pointer.reset();
    QWidget::leaveEvent(event);
}

} // namespace frambolt
