#include "app/onboarding/welcome_screen_layers.h"

#include "app/onboarding/animation_ticker.h"
#include "app/onboarding/canvas_geometry.h"
#include "app/onboarding/welcome_screen_painter.h"

#include <QPainter>
#include <QPainterPath>

namespace frambolt {

namespace {

void passThrough(QWidget& w)
{
    w.setAttribute(Qt::WA_TransparentForMouseEvents);
    w.setAttribute(Qt::WA_NoSystemBackground);
}

} // namespace

PermissionWelcomeArtworkBackdrop::PermissionWelcomeArtworkBackdrop(std::vector<QImage> artworks,
                                                                   QWidget* parent)
    : QWidget(parent), m_slideshow(std::move(artworks), {QColor::fromRgbF(0.42f, 0.49f, 0.82f),
                                                         QColor::fromRgbF(0.57f, 0.42f, 0.79f),
                                                         QColor::fromRgbF(0.94f, 0.6f, 0.43f)}),
      m_origin(onboardingSecondsNow())
{
    passThrough(*this);
    if (m_slideshow.artworkCount() > 0)
        m_ticker = new AnimationTicker(*this, 30, [this] { tick(); });
}

void PermissionWelcomeArtworkBackdrop::setCycleOrigin(double origin)
{
    m_origin = origin;
    update();
}

ArtworkCycleState PermissionWelcomeArtworkBackdrop::cycleStateAt(double now) const
{
    return ArtworkCycleState::at(now, m_origin, m_slideshow.artworkCount());
}

void PermissionWelcomeArtworkBackdrop::tick()
{
    if (cycleStateAt(onboardingSecondsNow()) != m_painted)
        update();
}

void PermissionWelcomeArtworkBackdrop::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_painted = cycleStateAt(onboardingSecondsNow());
    m_slideshow.paint(p, size(), m_painted);
}

PermissionWelcomeAtmosphereOverlay::PermissionWelcomeAtmosphereOverlay(QColor backgroundTint,
                                                                       QWidget* parent)
    : QWidget(parent), m_tint(backgroundTint), m_ticker(new AnimationTicker(*this, 30, [this] {
          renderFrame();
          update();
      }))
{
    passThrough(*this);
}

void PermissionWelcomeAtmosphereOverlay::renderFrame()
{
    if (m_frame.size() != size())
        m_frame = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    m_frame.fill(Qt::transparent);
    QPainter p(&m_frame);
    paintWelcomeAtmosphere(p, QSizeF(size()), onboardingSecondsNow(), m_tint);
}

void PermissionWelcomeAtmosphereOverlay::paintEvent(QPaintEvent*)
{
    if (m_frame.size() != size())
        renderFrame();
    QPainter(this).drawImage(0, 0, m_frame);
}

PermissionWelcomeArtifacts::PermissionWelcomeArtifacts(QWidget* parent)
    : QWidget(parent), m_ticker(new AnimationTicker(*this, 24, [this] { update(); }))
{
    passThrough(*this);
}

void PermissionWelcomeArtifacts::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_still.under.size() != size()) {
        m_still = WelcomeStillLayers::render(size());
        // The screen's outline is as still as the vignette: drawn once with it.
        QPainter over(&m_still.over);
        over.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        over.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.1f), 1));
        over.drawPath(outline);
    }
    p.drawImage(0, 0, m_still.under);
    paintWelcomeArtifacts(p, QSizeF(size()), onboardingSecondsNow());
    p.drawImage(0, 0, m_still.over);
}

} // namespace frambolt
