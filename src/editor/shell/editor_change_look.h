#pragma once

// The look of the segment being edited as one change builds it, for everything that reads it
// while the change goes out: the look a look command built, which its save snapshots; the look
// the readers of one change notice share (the panes' refreshes, the queries they make of the
// controllers) and, until the state changes again, the stage's paints and its frame snapshot,
// kept against the state revision it was built at, so it is current exactly while the revision
// is; what writing the look back onto its segment names; and the undo history's push count the
// look was last settled at.
//
// Thread contract: main thread only.

#include "editor/editor_change.h"
#include "project/zel_editor_state.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace frambolt {

class EditorChangeLook {
public:
    // The look kept for the readers, when it was kept at `revision`; else none.
    const ZelEditorState* sharedAt(std::uint64_t revision) const
    {
        return m_shared && m_sharedRevision == revision ? &*m_shared : nullptr;
    }
    // Keeps `look`, built at `revision`, for the readers.
    void share(ZelEditorState look, std::uint64_t revision)
    {
        m_shared = std::move(look);
        m_sharedRevision = revision;
    }

    // The look a command built, while the save it asks for snapshots it.
    const ZelEditorState* beingSaved() const { return m_beingSaved; }
    // What writing the live look back onto its segment names: the timeline that stores it,
    // unless the look being saved names its write-back itself.
    EditorChange writeBackNames() const { return m_writeBackNames; }
    class Saving {
    public:
        Saving(EditorChangeLook& owner, const ZelEditorState& look, EditorChange writeBackNames)
            : m_owner(owner)
        {
            m_owner.m_beingSaved = &look;
            m_owner.m_writeBackNames = writeBackNames;
        }
        ~Saving()
        {
            m_owner.m_beingSaved = nullptr;
            m_owner.m_writeBackNames = EditorChange::timeline;
        }
        Saving(const Saving&) = delete;
        Saving& operator=(const Saving&) = delete;

    private:
        EditorChangeLook& m_owner;
    };

    // The history's push count when the look was last settled after a command's own step.
    std::uint64_t settledPushCount() const { return m_settledPushCount; }
    void markSettled(std::uint64_t pushCount) { m_settledPushCount = pushCount; }

private:
    std::optional<ZelEditorState> m_shared;
    std::uint64_t m_sharedRevision = 0;
    const ZelEditorState* m_beingSaved = nullptr;
    EditorChange m_writeBackNames = EditorChange::timeline;
    std::uint64_t m_settledPushCount = 0;
};

} // namespace frambolt
