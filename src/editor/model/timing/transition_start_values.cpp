/*
 * Keeps the range, default and text format of each start value in one table, from which storing a
 * value takes its limits. A value close to its default is stored as absent, so changing a default
 * here also changes which values get stored.
 */
#include "editor/model/timing/transition_start_values.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {
constexpr double kStartValueDefaultWithin = 0.0001;
}

const std::array<TransitionStartFieldFormat, 5>& transitionStartFieldFormats()
{
    using F = TransitionStartField;
    // The numbers are minimum, maximum, default and decimals. Lookups match the field, not the
    // position.
    static const std::array<TransitionStartFieldFormat, 5> formats{{
        {F::opacity, "Opacity", 0, 1, 0, 2},
        {F::horizontalOffset, "X", -200, 200, 0, 0},
        {F::verticalOffset, "Y", -200, 200, 5, 0},
        {F::blur, "Blur", 0, 40, 10, 0},
        {F::scale, "Scale", -2, 2, 1, 2},
    }};
    return formats;
}

const TransitionStartFieldFormat& transitionStartFieldFormat(TransitionStartField field)
{
    for (const TransitionStartFieldFormat& format : transitionStartFieldFormats())
        if (format.field == field)
            return format;
    return transitionStartFieldFormats().front();
}

double transitionStartValue(const TransitionVisualState& state, TransitionStartField field)
{
    switch (field) {
    case TransitionStartField::opacity: return state.opacity;
    case TransitionStartField::horizontalOffset: return state.horizontalOffset;
    case TransitionStartField::verticalOffset: return state.verticalOffset;
    case TransitionStartField::blur: return state.blurRadius;
    case TransitionStartField::scale: return state.scale;
    }
    return 0;
}

std::optional<double> storedTransitionStartValue(TransitionStartField field, double value)
{
    const TransitionStartFieldFormat& format = transitionStartFieldFormat(field);
    // Must come before the clamp: a NaN would pass through it, fail the comparison with the
    // default and be stored.
    if (std::isnan(value))
        return std::nullopt;
    const double limited = std::clamp(value, format.minimum, format.maximum);
    // The comparison uses the limited value: a scale of 1.00005 is absent, while a blur of 55 is
    // stored as 40.
    if (std::abs(limited - format.defaultValue) <= kStartValueDefaultWithin)
        return std::nullopt;
    return limited;
}

} // namespace frambolt
