#pragma once

// When the editor's change notice goes out. Commands run inside change scopes that nest; what
// they announce is gathered, and when the outermost scope ends the change observers' rules run
// on it (what the rules announce joins the same notice) and one notice names it all. An
// announcement outside any scope is a change of its own. A reader that writes while it is told
// of a change is told of that write once, on the next turn of the event loop, never inside the
// notice it is handling. A step of the playback clock that moved the time alone names the time
// alone; a command that moved the time placed the playhead. Once closing, nothing is sent.
//
// Every write the commit port passes (a scope begun, a kind announced or noted) bumps the state
// revision, and so does a write beside it (noteWrite): what is derived from the state and kept
// (the readers' shared look) is current exactly while the revision is the one it was built at.
//
// Thread contract: main thread only.

#include "editor/editor_change.h"

#include <cstdint>
#include <functional>

class QObject;

namespace frambolt {

class EditorChangeTransaction {
public:
    struct Hooks {
        // Before the rules run: what the rules' run needs settled first.
        std::function<void()> beforeRules;
        // The rules run on the kinds announced so far.
        std::function<void(EditorChange pending)> runRules;
        // A kind announced while the rules run: their rules run in the next pass.
        std::function<void(EditorChange kinds)> announcedDuringRules;
        // Sends the one change notice.
        std::function<void(EditorChange change)> deliver;
    };

    // `context` owns the notices posted to the next turn: none fires once it is gone.
    EditorChangeTransaction(QObject& context, Hooks hooks);
    EditorChangeTransaction(const EditorChangeTransaction&) = delete;
    EditorChangeTransaction& operator=(const EditorChangeTransaction&) = delete;

    // A change scope; the outermost end runs the rules and sends the notice.
    void begin();
    void end();
    // A step of the playback clock: a scope whose notice names the time alone when nothing but
    // the time was announced in it (the outermost scope only; inside a command, a plain scope).
    void beginClockStep();
    void endClockStep();

    // A write announced with its kinds: sent at once outside a scope, with the outermost scope's
    // notice inside one, on the next turn while a notice is being delivered.
    void announce(EditorChange kinds);
    // Kinds that go with the next notice without sending one (a look the state tracker took).
    void note(EditorChange kinds);
    // A write that names no kind of its own (a stored look applied, the annotations marked).
    void noteWrite() { ++m_revision; }
    // The playback clock moved the time: a clock step of its own when no change is open and the
    // rules are attached, else an announcement of the time.
    void announcePlaybackTime(bool rulesAttached);

    // From now on nothing is announced or sent (the editor is closing).
    void close() { m_isClosing = true; }

    int depth() const { return m_depth; }
    bool isRunningRules() const { return m_isRunningRules; }
    // A command's scope is open or the rules run: writes may not yet be announced.
    bool isOpen() const { return m_depth > 0 || m_isRunningRules; }
    bool isDelivering() const { return m_noticeDepth > 0; }
    bool isClosing() const { return m_isClosing; }
    // The kinds announced since the last notice.
    EditorChange pending() const { return m_pending; }
    // Bumped by every write.
    std::uint64_t revision() const { return m_revision; }

private:
    void flush();
    void runRules();
    void deliver(EditorChange change);
    void postPendingNotice();

    QObject& m_context;
    Hooks m_hooks;
    int m_depth = 0;
    // The outermost scope open is a step of the playback clock.
    bool m_isClockStep = false;
    bool m_isRunningRules = false;
    bool m_isClosing = false;
    // What is announced while the notice is delivered goes out in one notice posted to the next
    // turn.
    bool m_isNoticePosted = false;
    int m_noticeDepth = 0;
    EditorChange m_pending;
    std::uint64_t m_revision = 0;
};

} // namespace frambolt
