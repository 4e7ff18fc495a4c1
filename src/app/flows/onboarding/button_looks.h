#pragma once

// How the onboarding windows' painted buttons look in each state. The first matching state
// wins: disabled, pressed, hovered, normal (idle).

namespace frambolt {

enum class OnboardingButtonState { disabled, pressed, hovered, normal };

OnboardingButtonState resolveButtonState(bool enabled, bool pressed, bool hovered);

// Opacities applied to the style's colours, and the scale about the button's centre.
struct ButtonLook {
    double fillOpacity = 1;   // applied to the fill colour (may exceed 1: hovered glass)
    double washOpacity = 0;   // white wash over the fill
    double strokeOpacity = 0; // white inner outline
    double labelOpacity = 1;  // applied to the label colour
    double scale = 1;
    bool operator==(const ButtonLook&) const = default;
};

// The look a fraction `t` (0 … 1) of the way from `from` to `to`, each value on a straight line.
ButtonLook mixedLook(const ButtonLook& from, const ButtonLook& to, double t);

// The welcome window's glass buttons.
ButtonLook glassButtonLook(bool enabled, bool pressed, bool hovered);
// The sign-in window's primary button (no material; fill 0.72 only when disabled).
ButtonLook authPrimaryButtonLook(bool enabled, bool pressed, bool hovered);
// The sign-in window's inline text buttons: the label's opacity (white) and the pill's
// opacity (fill and outline) come from `baseForegroundOpacity` when idle or disabled.
ButtonLook authInlineButtonLook(double baseForegroundOpacity, bool enabled, bool pressed,
                                bool hovered);

} // namespace frambolt
