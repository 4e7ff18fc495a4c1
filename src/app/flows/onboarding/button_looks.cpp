/*
 * Computes the opacities and scale of painted buttons from their enabled, pressed and hovered
 * flags. The three look functions first reduce the flags to one state through
 * resolveButtonState(), then fill in that state's opacities. Scale is worked out separately from
 * the raw flags, so it can differ from what the resolved state suggests. mixedLook() blends two
 * finished looks.
 */
#include "app/flows/onboarding/button_looks.h"

namespace frambolt {

OnboardingButtonState resolveButtonState(bool enabled, bool pressed, bool hovered)
{
    if (!enabled)
        return OnboardingButtonState::disabled;
    if (pressed)
        return OnboardingButtonState::pressed;
    return hovered ? OnboardingButtonState::hovered : OnboardingButtonState::normal;
}

namespace {

// Pressed shrinks whatever the enabled flag says; only an enabled button grows on hover.
double pressScale(bool enabled, bool pressed, bool hovered)
{
    if (pressed)
        return 0.988;
    return hovered && enabled ? 1.004 : 1.0;
}

} // namespace

ButtonLook mixedLook(const ButtonLook& from, const ButtonLook& to, double t)
{
    // Half way from a fill of 0.72 to 1.04 gives 0.88. The fraction is not clamped, so a t outside
    // 0 … 1 extrapolates.
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return {mix(from.fillOpacity, to.fillOpacity), mix(from.washOpacity, to.washOpacity),
            mix(from.strokeOpacity, to.strokeOpacity), mix(from.labelOpacity, to.labelOpacity),
            mix(from.scale, to.scale)};
}

ButtonLook glassButtonLook(bool enabled, bool pressed, bool hovered)
{
    ButtonLook look;
    switch (resolveButtonState(enabled, pressed, hovered)) {
    case OnboardingButtonState::disabled: look = {0.72, 0.01, 0.04, 0.58, 1}; break;
    case OnboardingButtonState::pressed: look = {0.74, 0.03, 0.16, 0.88, 1}; break;
    case OnboardingButtonState::hovered: look = {1.04, 0.06, 0.20, 1.0, 1}; break;
    case OnboardingButtonState::normal: look = {1.0, 0.02, 0.10, 0.94, 1}; break;
    }
    // Replaces the 1 that ends each row above. A button both disabled and pressed therefore has
    // the disabled opacities but a scale of 0.988.
    look.scale = pressScale(enabled, pressed, hovered);
    return look;
}

ButtonLook authPrimaryButtonLook(bool enabled, bool pressed, bool hovered)
{
    ButtonLook look;
    switch (resolveButtonState(enabled, pressed, hovered)) {
    case OnboardingButtonState::disabled: look = {0.72, 0, 0.04, 0.58, 1}; break;
    case OnboardingButtonState::pressed: look = {1, 0.03, 0.14, 0.88, 1}; break;
    case OnboardingButtonState::hovered: look = {1, 0.06, 0.16, 1.0, 1}; break;
    case OnboardingButtonState::normal: look = {1, 0, 0.08, 0.94, 1}; break;
    }
    look.scale = pressScale(enabled, pressed, hovered);
    return look;
}

ButtonLook authInlineButtonLook(double baseForegroundOpacity, bool enabled, bool pressed,
                                bool hovered)
{
    ButtonLook look;
    switch (resolveButtonState(enabled, pressed, hovered)) {
    case OnboardingButtonState::disabled:
        // The idle opacity is dimmed in proportion: a base of 0.5 becomes 0.36. The pressed and
        // hovered states ignore the base and use fixed values.
        look.labelOpacity = baseForegroundOpacity * 0.72;
        look.fillOpacity = 0;
        break;
    case OnboardingButtonState::pressed:
        look.labelOpacity = 0.84;
        look.fillOpacity = 0.12;
        break;
    case OnboardingButtonState::hovered:
        look.labelOpacity = 0.96;
        look.fillOpacity = 0.08;
        break;
    case OnboardingButtonState::normal:
        look.labelOpacity = baseForegroundOpacity;
        look.fillOpacity = 0;
        break;
    }
    // Has to follow the switch, because it copies the fill opacity chosen there.
    look.strokeOpacity = look.fillOpacity; // the pill's outline takes the fill's opacity
    // Unlike the other two styles, this one does not grow on hover.
    look.scale = pressed ? 0.988 : 1.0;
    return look;
}

} // namespace frambolt
