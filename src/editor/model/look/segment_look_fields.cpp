/*
 * Carries a segment's look between the editor's working values and the stored state. One field
 * list, FRAMBOLT_SEGMENT_LOOK_FIELDS, is expanded twice, once into apply calls that load and once
 * into capture calls that save. Each field goes through a rule, a small struct that holds both
 * directions, so a change to one half has to be weighed against the other or a look changes when
 * it is saved and loaded again.
 */
#include "editor/model/look/segment_look_fields.h"

#include "render/caption_style.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

// NaN becomes the lower bound, since std::clamp would return it unchanged. lo must not exceed hi.
double clampedLookValue(double value, double lo, double hi)
{
    return std::isnan(value) ? lo : std::clamp(value, lo, hi);
}

RGBAColorData clampedLookColor(const RGBAColorData& c)
{
    return {clampedLookValue(c.red, 0, 1), clampedLookValue(c.green, 0, 1),
            clampedLookValue(c.blue, 0, 1), clampedLookValue(c.alpha, 0, 1)};
}

namespace segment_look_fields {

namespace {

// Passes the value through both ways, with no range check.
struct Copied {
    template <class T>
    void apply(T& working, const T& stored) const
    {
        working = stored;
    }
    template <class T>
    void capture(T& stored, const T& working) const
    {
        stored = working;
    }
};

// Limits both ways, so an out-of-range stored value is corrected on load and none is written on
// save: with 0 to 1, 1.4 becomes 1.
struct Clamped {
    double lo;
    double hi;
    void apply(double& working, double stored) const { working = clampedLookValue(stored, lo, hi); }
    void capture(double& stored, double working) const
    {
        stored = clampedLookValue(working, lo, hi);
    }
};

// Limits the channels on load only; capture writes the working colour as it is.
struct ClampedColor {
    void apply(RGBAColorData& working, const RGBAColorData& stored) const
    {
        working = clampedLookColor(stored);
    }
    void capture(RGBAColorData& stored, const RGBAColorData& working) const { stored = working; }
};

// A stored string that matches no enum value leaves the working value untouched, so the result
// then depends on what the look held before.
struct KnownRawValue {
    template <class E>
    void apply(E& working, const QString& stored) const
    {
        if (const auto value = enumFromRawValue<E>(QStringView(stored)))
            working = *value;
    }
    template <class E>
    void capture(QString& stored, E working) const
    {
        stored = rawValue(working);
    }
};

// One enum value acts as the default and is saved as an absent field. A stored value that yields
// no enum loads as that default, where KnownRawValue would keep the previous value.
template <class E>
struct RawValueOrAbsentAt {
    E absent;
    void apply(E& working, const std::optional<QString>& stored) const
    {
        working = enumFromRawValue<E>(stored).value_or(absent);
    }
    void capture(std::optional<QString>& stored, E working) const
    {
        stored = working == absent ? std::nullopt : std::optional(rawValue(working));
    }
};

// Absent and false load alike, and only true is written, so a stored false turns into an absent
// field after a load and a save.
struct TrueOrAbsent {
    void apply(bool& working, const std::optional<bool>& stored) const
    {
        working = stored.value_or(false);
    }
    void capture(std::optional<bool>& stored, bool working) const
    {
        stored = working ? std::optional(true) : std::nullopt;
    }
};

// A stored 0.5 is 50 percent in the editor. Loading limits to 5 through 100, so 0.02 gives 5, and
// an absent field gives 100; saving always writes a value, so 100 is stored as 1 and not left out.
struct PercentOfFraction {
    void apply(double& working, const std::optional<double>& stored) const
    {
        working = stored ? std::min(std::max(*stored * 100, 5.0), 100.0) : 100.0;
    }
    void capture(std::optional<double>& stored, double working) const { stored = working / 100; }
};

struct LayerStrokeColor {
    void apply(RGBAColorData& working, const std::optional<RGBAColorData>& stored) const
    {
        working = resolvedLayerStrokeColor(stored);
    }
    void capture(std::optional<RGBAColorData>& stored, const RGBAColorData& working) const
    {
        stored = storedLayerStrokeColor(working);
    }
};

// Leaves out a number within 0.0001 of its default. With a default of 1, a working 1.00005 is not
// stored and loads as exactly 1, while 1.01 is stored.
struct AbsentAt {
    static constexpr double kTolerance = 0.0001;
    double absent;
    double lo;
    double hi;
    void apply(double& working, const std::optional<double>& stored) const
    {
        working = clampedLookValue(stored.value_or(absent), lo, hi);
    }
    void capture(std::optional<double>& stored, double working) const
    {
        // Clamping comes before the comparison: with a default of 1 and a range of 0 to 1, a
        // working 3 counts as 1 and is left out.
        const double value = clampedLookValue(working, lo, hi);
        stored = std::abs(value - absent) > kTolerance ? std::optional(value) : std::nullopt;
    }
};

// An empty container and an absent field mean the same, so the empty one is never written.
struct EmptyAsAbsent {
    template <class C>
    void apply(C& working, const std::optional<C>& stored) const
    {
        working = stored.value_or(C{});
    }
    template <class C>
    void capture(std::optional<C>& stored, const C& working) const
    {
        stored = working.empty() ? std::nullopt : std::optional(working);
    }
};

// These factories give the rules the short names that FRAMBOLT_LOOK_RULE brings into scope.
constexpr Copied copied()
{
    return {};
}
constexpr Clamped clamped(double lo, double hi)
{
    return {lo, hi};
}
constexpr ClampedColor clampedColor()
{
    return {};
}
constexpr KnownRawValue knownRawValue()
{
    return {};
}
template <class E>
constexpr RawValueOrAbsentAt<E> rawValueOrAbsentAt(E absent)
{
    return {absent};
}
constexpr TrueOrAbsent trueOrAbsent()
{
    return {};
}
constexpr PercentOfFraction percentOfFraction()
{
    return {};
}
constexpr LayerStrokeColor layerStrokeColor()
{
    return {};
}
constexpr AbsentAt absentAt(double absent, double lo, double hi)
{
    return {absent, lo, hi};
}
constexpr EmptyAsAbsent emptyAsAbsent()
{
    return {};
}

} // namespace

} // namespace segment_look_fields

// The lambda keeps the using directive local, so the factory names do not spill into the functions
// below. It captures nothing, so a rule cannot refer to look, in or out.
#define FRAMBOLT_LOOK_RULE(rule)                                                                   \
    ([] {                                                                                          \
        using namespace ::frambolt::segment_look_fields;                                           \
        return rule;                                                                               \
    }())
// Expects the enclosing function to name its parameters look and in; the capture macro likewise
// needs look and out.
#define FRAMBOLT_APPLY_LOOK_FIELD(working, stored, rule)                                           \
    FRAMBOLT_LOOK_RULE(rule).apply(look.working, in.stored);
#define FRAMBOLT_CAPTURE_LOOK_FIELD(working, stored, rule)                                         \
    FRAMBOLT_LOOK_RULE(rule).capture(out.stored, look.working);

void applySegmentLookFields(SegmentLookState& look, const ZelEditorState& in)
{
    // Members of look outside the list keep their values.
    FRAMBOLT_SEGMENT_LOOK_FIELDS(FRAMBOLT_APPLY_LOOK_FIELD)
}

void captureSegmentLookFields(ZelEditorState& out, const SegmentLookState& look)
{
    // Using the same list as loading keeps the two in step; members of out outside it are not
    // written.
    FRAMBOLT_SEGMENT_LOOK_FIELDS(FRAMBOLT_CAPTURE_LOOK_FIELD)
}

} // namespace frambolt
