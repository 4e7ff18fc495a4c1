#pragma once

// The editor's undo and redo stacks. An entry restores either one segment's look or a
// whole earlier timeline.

#include "editor/model/shared_timeline_snapshot.h"
#include "project/timeline_model.h"
#include "project/zel_editor_state.h"

#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <variant>

namespace frambolt {

struct EditorUndoEntry {
    // The committed look of a segment before a change; `clipID` is its owner, if any.
    struct Editor {
        std::optional<QUuid> clipID;
        ZelEditorState state;
        bool operator==(const Editor&) const = default;
    };
    // A whole timeline before a timeline operation; clips are shared with the entries next
    // to it.
    struct Timeline {
        SharedTimelineSnapshot snapshot;
        bool operator==(const Timeline&) const = default;
    };

    std::variant<Editor, Timeline> change;

    static EditorUndoEntry editor(std::optional<QUuid> clipID, ZelEditorState state)
    {
        return {Editor{clipID, std::move(state)}};
    }
    static EditorUndoEntry timeline(SharedTimelineSnapshot snapshot)
    {
        return {Timeline{std::move(snapshot)}};
    }
    bool operator==(const EditorUndoEntry&) const = default;
};

// Main thread only.
class EditorUndoHistory {
public:
    static constexpr std::size_t kCapacity = 140;

    // Appends, drops the oldest entries beyond the newest 140 and empties the redo stack.
    void push(EditorUndoEntry entry);
    void clear();

    const std::deque<EditorUndoEntry>& undoEntries() const;
    // Undo and redo move entries between the stacks directly: no cap, redo kept.
    std::deque<EditorUndoEntry>& undoEntries();
    const std::deque<EditorUndoEntry>& redoEntries() const;
    std::deque<EditorUndoEntry>& redoEntries();
    bool canUndo() const;
    // How many steps were ever pushed (undo and redo move entries without counting): a
    // command that pushed one changed it.
    std::uint64_t pushCount() const;
    bool canRedo() const;
    std::optional<EditorUndoEntry> popUndo();
    std::optional<EditorUndoEntry> popRedo();

    // An entry for the timeline as it is now, sharing unchanged clips with the entry made
    // before it.
    EditorUndoEntry timelineEntry(const TimelineProject& timeline);

private:
    SharedTimelineSnapshot m_lastTimelineSnapshot;
    std::deque<EditorUndoEntry> m_undo;
    std::deque<EditorUndoEntry> m_redo;
    std::uint64_t m_pushCount = 0;
};

} // namespace frambolt
