/*
 * Computes hover opacities from stored start times instead of stepping them, so a fade's length
 * does not depend on how often the stage repaints. setHovered alone changes the records; opacity,
 * shown and isFading evaluate them against the clock when asked.
 */
#include "editor/ui/preview/stage_hover_fade.h"

#include "core/main_thread_check.h"
#include "render/zoom_keyframes.h"

#include <algorithm>
#include <chrono>

namespace frambolt {

StageHoverFade::StageHoverFade(std::function<double()> clock) : m_clock(std::move(clock)) {}

double StageHoverFade::now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double StageHoverFade::valueOf(const Fade& fade, double time) const
{
    const double progress = std::clamp((time - fade.start) / kStageHoverFadeSeconds, 0.0, 1.0);
    const double eased = transitionEasedProgress(progress, ZoomAnimationTiming::easeInOut);
    const double target = fade.hovered ? 1.0 : 0.0;
    return std::clamp(fade.from + (target - fade.from) * eased, 0.0, 1.0);
}

void StageHoverFade::setHovered(const std::optional<QUuid>& layer)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const double time = now();
    // Faded-out layers are forgotten.
    std::erase_if(m_fades, [&](const Fade& fade) {
        return !fade.hovered && time - fade.start >= kStageHoverFadeSeconds;
    });
    for (Fade& fade : m_fades) {
        const bool hovered = layer && fade.layer == *layer;
        // A layer whose state is unchanged keeps its start time, so repeated calls with the same
        // layer do not restart its fade.
        if (fade.hovered == hovered)
            continue;
        // The current opacity must be read before hovered and start change, since valueOf uses
        // both. A layer left at 0.3 fades from 0.3 to 0, still over the full 0.5 s.
        fade.from = valueOf(fade, time);
        fade.hovered = hovered;
        fade.start = time;
    }
    // A layer that returns while fading out still has its entry, reversed above, so no layer gets
    // two.
    if (layer && std::ranges::none_of(m_fades, [&](const Fade& f) { return f.layer == *layer; }))
        m_fades.push_back(Fade{*layer, true, 0.0, time});
}

double StageHoverFade::opacity(const QUuid& layer) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto it = std::ranges::find(m_fades, layer, &Fade::layer);
    return it == m_fades.end() ? 0.0 : valueOf(*it, now());
}

std::vector<std::pair<QUuid, double>> StageHoverFade::shown() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const double time = now();
    std::vector<std::pair<QUuid, double>> result;
    for (const Fade& fade : m_fades)
        if (const double value = valueOf(fade, time); value > 0)
            result.emplace_back(fade.layer, value);
    return result;
}

bool StageHoverFade::isFading() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const double time = now();
    // A finished fade-out can stay in the list until the next setHovered; its age keeps it from
    // counting here.
    return std::ranges::any_of(
        m_fades, [&](const Fade& fade) { return time - fade.start < kStageHoverFadeSeconds; });
}

} // namespace frambolt
