/*
 * Keeps the state of three stacked layers and draws them: the artwork, the light field, and the
 * scanlines with the outline. A clock tick updates what its layer stores and then asks for a
 * repaint, through the shared LayerRepaints when there is one, else from the widget itself.
 * Painting uses that stored state rather than reading the time, so a repaint caused by another
 * layer shows the same picture again. The light field is the exception when its size has changed:
 * it is then rendered anew while painting.
 */
#include "app/windows/onboarding/welcome_screen_layers.h"

#include "app/windows/onboarding/animation_ticker.h"
#include "app/windows/onboarding/layer_repaints.h"
#include "app/flows/onboarding/canvas_geometry.h"
#include "app/windows/onboarding/welcome_screen_painter.h"
#include "core/main_thread_check.h"

#include <QPainter>

namespace frambolt {

namespace {

void passThrough(QWidget& w)
{
    w.setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt then fills no background before paintEvent(), so the layers beneath stay visible through
    // see-through pixels.
    w.setAttribute(Qt::WA_NoSystemBackground);
}

// A layer's picture changed on its own clock.
void changed(QWidget& layer, LayerRepaints* repaints)
{
    if (repaints)
        repaints->layerChanged();
    else
        layer.update();
}

} // namespace

PermissionWelcomeArtworkBackdrop::PermissionWelcomeArtworkBackdrop(std::vector<QImage> artworks,
                                                                   QWidget* parent,
                                                                   LayerRepaints* repaints)
    : QWidget(parent), m_slideshow(std::move(artworks), {QColor::fromRgbF(0.42f, 0.49f, 0.82f),
                                                         QColor::fromRgbF(0.57f, 0.42f, 0.79f),
                                                         QColor::fromRgbF(0.94f, 0.6f, 0.43f)}),
      m_repaints(repaints), m_origin(onboardingSecondsNow())
{
    passThrough(*this);
    // The state comes first because followOpacity() reads it; both are in place before the first
    // paint.
    follow(m_origin);
    followOpacity();
    if (m_slideshow.artworkCount() > 0)
        m_ticker = new AnimationTicker(*this, 30, [this] { tick(); });
}

void PermissionWelcomeArtworkBackdrop::setCycleOrigin(double origin)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_origin = origin;
    // The state is taken for the present moment, since the new origin may lie well in the past.
    follow(onboardingSecondsNow());
    followOpacity();
    update();
}

ArtworkCycleState PermissionWelcomeArtworkBackdrop::cycleStateAt(double now) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return ArtworkCycleState::at(now, m_origin, m_slideshow.artworkCount());
}

bool PermissionWelcomeArtworkBackdrop::follow(double now)
{
    // Comparing whole states is what lets the 30 Hz clock pass without a repaint while a picture
    // rests.
    const ArtworkCycleState state = cycleStateAt(now);
    if (state == m_shown)
        return false;
    m_shown = state;
    return true;
}

void PermissionWelcomeArtworkBackdrop::followOpacity()
{
    // Set before the repaint that shows the state: the flag decides what is painted beneath.
    setAttribute(Qt::WA_OpaquePaintEvent, m_slideshow.paintsOpaque(size(), m_shown));
}

void PermissionWelcomeArtworkBackdrop::tick()
{
    if (!follow(onboardingSecondsNow()))
        return;
    followOpacity();
    changed(*this, m_repaints);
}

void PermissionWelcomeArtworkBackdrop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Whether the picture covers the widget is asked for a given size, so the flag is worked out
    // again here.
    followOpacity();
}

void PermissionWelcomeArtworkBackdrop::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Draws the stored state, the same one the opaque flag was set for; a state taken afresh here
    // could disagree with the flag.
    m_slideshow.paint(p, size(), m_shown);
}

PermissionWelcomeAtmosphereOverlay::PermissionWelcomeAtmosphereOverlay(QColor backgroundTint,
                                                                       QWidget* parent,
                                                                       LayerRepaints* repaints)
    : QWidget(parent), m_tint(backgroundTint),
      m_ticker(new AnimationTicker(*this, 30, [this, repaints] {
          // Rendered before the repaint is requested, so paintEvent() finds the new picture ready.
          renderFrame();
          if (repaints)
              repaints->leaderTicked();
          else
              update();
      }))
{
    passThrough(*this);
    if (repaints)
        repaints->setLeader(m_ticker);
}

void PermissionWelcomeAtmosphereOverlay::renderFrame()
{
    // The still picture is laid unscaled over the light field's reduced one, so both must be made
    // for the same size: 800 × 600 gives 100 × 75 for each.
    if (m_still.isNull() || m_stillSize != size()) {
        m_still = renderWelcomeStillGroup(size());
        m_stillSize = size();
    }
    m_group = renderWelcomeLightFieldGroup(size(), onboardingSecondsNow(), m_tint, m_still);
    m_groupSize = size();
}

void PermissionWelcomeAtmosphereOverlay::paintEvent(QPaintEvent*)
{
    // True on the first paint if no tick came before it, and after a resize between ticks. Other
    // repaints reuse the last tick's picture and pay just for enlarging it.
    if (m_groupSize != size())
        renderFrame();
    QPainter p(this);
    paintWelcomeLightFieldGroup(p, size(), m_group);
}

// The time is set at construction too, so a paint ahead of the first tick has a valid moment to
// draw.
PermissionWelcomeArtifacts::PermissionWelcomeArtifacts(QWidget* parent, LayerRepaints* repaints)
    : QWidget(parent), m_repaints(repaints), m_time(onboardingSecondsNow()),
      m_ticker(new AnimationTicker(*this, 24, [this] {
          m_time = onboardingSecondsNow();
          changed(*this, m_repaints);
      }))
{
    passThrough(*this);
}

void PermissionWelcomeArtifacts::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintWelcomeArtifacts(p, QSizeF(size()), m_time);
    // Drawn last, because the scanlines run the full width and would otherwise darken the outline.
    paintWelcomeOutline(p, QSizeF(size()));
}

} // namespace frambolt
