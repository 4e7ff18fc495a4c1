#pragma once

// The hover highlight of one kind of stage layer (the media window, the camera tile, an
// annotation's outline) fades in when a layer becomes hovered and out when it stops being,
// with an ease in and out over 0.5 s. A change during a fade starts from the opacity shown
// then, so a pointer passing quickly over a layer never makes the highlight jump.
//
// Thread contract: main thread only (a widget's paint).

#include <QUuid>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace frambolt {

inline constexpr double kStageHoverFadeSeconds = 0.5;

class StageHoverFade {
public:
    // Seconds on a monotonic clock; unset: the steady clock.
    explicit StageHoverFade(std::function<double()> clock = {});

    // The layer hovered now, none when no layer is.
    void setHovered(const std::optional<QUuid>& layer);
    // The hover's opacity of `layer` now, 0 … 1.
    double opacity(const QUuid& layer) const;
    // Every layer whose hover shows now (fading in, shown, or fading out) with its opacity.
    std::vector<std::pair<QUuid, double>> shown() const;
    // Whether a fade is under way: the owner repaints until it is over.
    bool isFading() const;

private:
    struct Fade {
        QUuid layer;
        bool hovered = false;
        double from = 0; // the opacity when the fade started
        double start = 0;
    };
    double now() const;
    double valueOf(const Fade& fade, double time) const;

    std::function<double()> m_clock;
    std::vector<Fade> m_fades; // hovered or fading out; a few at most
};

} // namespace frambolt
