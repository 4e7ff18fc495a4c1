/*
 * Stacks the welcome screen as three widgets that pass clicks through, each redrawn by its own
 * ticker. The backdrop repaints only when its cycle state changes, the atmosphere renders into a
 * cached frame on each tick, and the artifacts are drawn directly in the paint event. All of them
 * read the same onboarding clock, so no time is passed between them.
 */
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
    // Qt then does not erase the widget's area before painting, so the layers beneath show
    // through.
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
    // Compared with the state last painted, not last ticked, so a change stays pending until a
    // paint event has shown it. The frame that returns to rest after a cross-fade differs too and
    // is drawn.
    if (cycleStateAt(onboardingSecondsNow()) != m_painted)
        update();
}

void PermissionWelcomeArtworkBackdrop::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Recorded here because any repaint, not only one requested by tick(), brings the shown state
    // up to date.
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
    // The frame is reused from tick to tick, so the previous picture must be cleared before
    // translucent layers go on.
    m_frame.fill(Qt::transparent);
    QPainter p(&m_frame);
    // The still layers do not depend on time, so only a new size makes them again.
    if (m_still.isNull() || m_stillSize != size()) {
        m_still = renderWelcomeStillGroup(size());
        m_stillSize = size();
    }
    paintWelcomeLightField(p, QSizeF(size()), onboardingSecondsNow(), m_tint, m_still);
}

void PermissionWelcomeAtmosphereOverlay::paintEvent(QPaintEvent*)
{
    // A resize can bring a paint event before the next tick; the frame is then rendered here at
    // the new size. Otherwise the paint only copies it.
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
    // The outline goes last so that scanlines and noise do not cover it.
    paintWelcomeArtifacts(p, QSizeF(size()), onboardingSecondsNow());
    paintWelcomeOutline(p, QSizeF(size()));
}

} // namespace frambolt
