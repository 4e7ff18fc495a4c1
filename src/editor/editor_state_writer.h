#pragma once

// A controller's hold on the one group of the editor's state it owns.
//
// Every controller reads the whole state through `EditorCommitPort::state()`, which is const;
// the only way to change a group is the group's writer, which the core makes from its mutable
// state (EditorStateWriters) and the builder hands to the group's owning controller alone. A
// writer is move-only and cannot be made from the const state, so a controller holding
// another's writer is a visible hand-over in the builder, never a reach into the state.
//
// A write names its kinds: `write()` gives the group for the write and, when that write ends
// (the returned guard goes out of scope), announces the kinds the group maps to at the commit
// port, so the change notice carries them. A write is a change scope of its own: the notice
// goes out when the outermost scope around it ends, after the write, however the write and a
// command's scope nest. A group no pane shows maps to no kind; its writes announce nothing and
// open no scope. A write guard is taken where the command writes, after the checks that
// return without writing (a pane that asks while it repaints must not be told again).
//
//     m_tasks.write()->isGeneratingCaptions = true;   // announced at the end of the statement
//     {
//         auto tasks = m_tasks.write();               // announced once, at the closing brace
//         tasks->captionGenerationMessage.reset();
//         tasks->captionGenerationErrorMessage.reset();
//     }
//
// Thread contract: main thread only.

#include "editor/editor_change.h"

#include <utility>

namespace frambolt {

class EditorCommitPort;
class EditorStateWriters;

// A write's change scope at `port`: begun when the write starts, and ended with `kinds`
// announced when it ends (nothing for no kind). The commit port's own header is above this.
void beginEditorStateWrite(EditorCommitPort& port, EditorChange kinds);
void endEditorStateWrite(EditorCommitPort& port, EditorChange kinds);

template <typename Group>
class EditorStateWriter {
public:
    // One write of the group; its kinds are announced when it ends.
    class Write {
    public:
        Write(const Write&) = delete;
        Write& operator=(const Write&) = delete;
        ~Write() { endEditorStateWrite(*m_port, m_kinds); }

        Group& operator*() const { return *m_group; }
        Group* operator->() const { return m_group; }

    private:
        friend class EditorStateWriter;
        Write(Group& group, EditorCommitPort& port, EditorChange kinds)
            : m_group(&group), m_port(&port), m_kinds(kinds)
        {
            beginEditorStateWrite(port, kinds);
        }

        Group* m_group;
        EditorCommitPort* m_port;
        EditorChange m_kinds;
    };

    EditorStateWriter(EditorStateWriter&& other) noexcept
        : m_group(std::exchange(other.m_group, nullptr)), m_port(other.m_port),
          m_kinds(other.m_kinds)
    {
    }
    EditorStateWriter& operator=(EditorStateWriter&& other) noexcept
    {
        m_group = std::exchange(other.m_group, nullptr);
        m_port = other.m_port;
        m_kinds = other.m_kinds;
        return *this;
    }
    EditorStateWriter(const EditorStateWriter&) = delete;
    EditorStateWriter& operator=(const EditorStateWriter&) = delete;

    const Group& read() const { return *m_group; }
    Write write() { return Write(*m_group, *m_port, m_kinds); }
    // The kinds every write of this group announces.
    EditorChange kinds() const { return m_kinds; }

private:
    friend class EditorStateWriters;
    EditorStateWriter(Group& group, EditorCommitPort& port, EditorChange kinds)
        : m_group(&group), m_port(&port), m_kinds(kinds)
    {
    }

    Group* m_group;
    EditorCommitPort* m_port;
    EditorChange m_kinds;
};

} // namespace frambolt
