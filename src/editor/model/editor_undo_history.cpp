/*
 * Keeps undo and redo steps in two deques whose back is the newest step. A push feeds only the
 * undo stack, while the pop methods hand an entry out and leave it to the caller to put the
 * opposite step on the other stack through the mutable accessors. Nothing is locked, so each
 * method asserts the main thread first.
 */
#include "editor/model/editor_undo_history.h"

#include "core/main_thread_check.h"

namespace frambolt {

void EditorUndoHistory::push(EditorUndoEntry entry)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_undo.push_back(std::move(entry));
    ++m_pushCount;
    // Trimming after the append keeps the new step: with 140 entries a push makes 141 and the
    // front one goes.
    while (m_undo.size() > kCapacity)
        m_undo.pop_front();
    // Undone steps led on from a state this change has replaced, so redoing them would overwrite
    // it.
    m_redo.clear();
}

void EditorUndoHistory::clear()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The push count and the last snapshot stay, so counts compared across a clear still only
    // grow.
    m_undo.clear();
    m_redo.clear();
}

std::optional<EditorUndoEntry> EditorUndoHistory::popUndo()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_undo.empty())
        return std::nullopt;
    EditorUndoEntry entry = std::move(m_undo.back());
    m_undo.pop_back();
    return entry;
}

std::optional<EditorUndoEntry> EditorUndoHistory::popRedo()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_redo.empty())
        return std::nullopt;
    EditorUndoEntry entry = std::move(m_redo.back());
    m_redo.pop_back();
    return entry;
}

EditorUndoEntry EditorUndoHistory::timelineEntry(const TimelineProject& timeline)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The right side is evaluated before the member is replaced, so capture still sees the
    // preceding snapshot and can share clips with it.
    m_lastTimelineSnapshot = SharedTimelineSnapshot::capture(timeline, &m_lastTimelineSnapshot);
    return EditorUndoEntry::timeline(m_lastTimelineSnapshot);
}

const std::deque<EditorUndoEntry>& EditorUndoHistory::undoEntries() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_undo;
}

std::deque<EditorUndoEntry>& EditorUndoHistory::undoEntries()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_undo;
}

const std::deque<EditorUndoEntry>& EditorUndoHistory::redoEntries() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_redo;
}

std::deque<EditorUndoEntry>& EditorUndoHistory::redoEntries()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_redo;
}

bool EditorUndoHistory::canUndo() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return !m_undo.empty();
}

std::uint64_t EditorUndoHistory::pushCount() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_pushCount;
}

bool EditorUndoHistory::canRedo() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return !m_redo.empty();
}

} // namespace frambolt
