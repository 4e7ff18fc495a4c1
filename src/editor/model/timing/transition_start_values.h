#pragma once

// The five start values of a layer's intro and outro (opacity, offsets, blur, scale): their
// rows' titles, ranges, formats and defaults, and how a value from a row is stored. The same
// table serves screen segments, camera clips and annotations.
//
// Thread contract: pure functions on values, any thread.

#include "render/transitions/transition_models.h"

#include <QString>

#include <array>
#include <optional>

namespace frambolt {

enum class TransitionStartField { opacity, horizontalOffset, verticalOffset, blur, scale };

struct TransitionStartFieldFormat {
    TransitionStartField field;
    const char* title;
    double minimum;
    double maximum;
    double defaultValue;
    int decimals; // of the value text
};

// In row order: Opacity, X, Y, Blur, Scale.
const std::array<TransitionStartFieldFormat, 5>& transitionStartFieldFormats();
const TransitionStartFieldFormat& transitionStartFieldFormat(TransitionStartField field);

// The value a row shows: the field of a resolved start state.
double transitionStartValue(const TransitionVisualState& state, TransitionStartField field);

// A row's value as stored: limited to the row's range, absent within 0.0001 of the default;
// absent for a value that is not a number.
std::optional<double> storedTransitionStartValue(TransitionStartField field, double value);

} // namespace frambolt
