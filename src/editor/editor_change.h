#pragma once

// What one change of the editor touched: the set of kinds its one change notice names. A
// command names the kinds it writes at the commit port (its commits, and its writers, each of
// which announces the kinds of its group: editor_state_writers.h); the change observers add the
// kinds they find changed, so the notice carries both. A pane tests the kinds it shows.
//
// A tick of the playback clock that moved the playhead and nothing else carries the time
// alone; a command that moves the playhead carries the playhead with it. A pane that does not
// show the running time follows beyondTime().

#include <cstdint>

namespace frambolt {

class EditorChange {
public:
    enum Kind : std::uint16_t {
        // The tracks and their clips (the looks the clips hold included).
        timeline = 1 << 0,
        // The selected clips, layers and annotation.
        selection = 1 << 1,
        // The playhead's time.
        time = 1 << 2,
        // The playhead beyond its time: a command placed it, playing or scrubbing began or
        // ended, or another screen clip came under it.
        playhead = 1 << 3,
        // The look of the segment being edited and the canvas ratio.
        look = 1 << 4,
        // The panels, tools and workspace, the export and save status, the preferences the
        // panes show.
        panels = 1 << 5,
        // What the pointer is over.
        hover = 1 << 6,
        // A write no other kind names: task progress and messages, import and export status,
        // what a pane shows from outside the state.
        other = 1 << 7,
    };

    constexpr EditorChange() = default;
    constexpr EditorChange(Kind kind) : m_kinds(kind) {}

    static constexpr EditorChange everything()
    {
        return fromBits(timeline | selection | time | playhead | look | panels | hover | other);
    }

    // Every kind but the time: what a pane that does not show the running time follows.
    static constexpr EditorChange everythingButTime()
    {
        return fromBits(everything().m_kinds & ~unsigned(time));
    }

    constexpr bool any() const { return m_kinds != 0; }
    // Whether any of `kinds` changed.
    constexpr bool has(EditorChange kinds) const { return (m_kinds & kinds.m_kinds) != 0; }
    // Whether more than the time changed.
    constexpr bool beyondTime() const { return has(everythingButTime()); }
    constexpr std::uint16_t bits() const { return m_kinds; }
    // These kinds but `kinds`.
    constexpr EditorChange without(EditorChange kinds) const
    {
        return fromBits(m_kinds & ~unsigned(kinds.m_kinds));
    }

    constexpr EditorChange& operator|=(EditorChange other)
    {
        m_kinds |= other.m_kinds;
        return *this;
    }
    friend constexpr EditorChange operator|(EditorChange a, EditorChange b) { return a |= b; }
    friend constexpr bool operator==(EditorChange a, EditorChange b) = default;

private:
    static constexpr EditorChange fromBits(unsigned bits)
    {
        EditorChange change;
        change.m_kinds = std::uint16_t(bits);
        return change;
    }

    std::uint16_t m_kinds = 0;
};

constexpr EditorChange operator|(EditorChange::Kind a, EditorChange::Kind b)
{
    return EditorChange(a) | EditorChange(b);
}

} // namespace frambolt
