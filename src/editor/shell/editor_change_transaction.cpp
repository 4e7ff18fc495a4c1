#include "editor/shell/editor_change_transaction.h"

#include "core/main_thread_check.h"

#include <QObject>
#include <QTimer>

#include <utility>

namespace frambolt {

EditorChangeTransaction::EditorChangeTransaction(QObject& context, Hooks hooks)
    : m_context(context), m_hooks(std::move(hooks))
{
}

void EditorChangeTransaction::begin()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ++m_depth;
    noteWrite(); // the command may write anything
}

void EditorChangeTransaction::end()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (--m_depth == 0)
        flush();
}

void EditorChangeTransaction::beginClockStep()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_depth == 0 && !m_isRunningRules)
        m_isClockStep = true;
    begin();
}

void EditorChangeTransaction::endClockStep()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (--m_depth > 0)
        return;
    if (!std::exchange(m_isClockStep, false)) {
        flush();
        return;
    }
    if (m_isClosing)
        return;
    if (m_noticeDepth > 0) {
        postPendingNotice();
        return;
    }
    // What the step started (the end of playback, another clip under the playhead) goes with
    // the time; a step that moved the time alone names the time alone.
    runRules();
    const EditorChange change = std::exchange(m_pending, {});
    if (change.any())
        deliver(change);
}

void EditorChangeTransaction::announce(EditorChange kinds)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_isClosing)
        return;
    note(kinds);
    if (m_noticeDepth > 0) {
        postPendingNotice();
        return;
    }
    if (m_depth == 0 && !m_isRunningRules)
        flush();
}

void EditorChangeTransaction::note(EditorChange kinds)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    noteWrite();
    m_pending |= kinds;
    if (m_isRunningRules && m_hooks.announcedDuringRules)
        m_hooks.announcedDuringRules(kinds);
}

void EditorChangeTransaction::announcePlaybackTime(bool rulesAttached)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (isOpen() || !rulesAttached) {
        announce(EditorChange::time);
        return;
    }
    beginClockStep();
    announce(EditorChange::time);
    endClockStep();
}

void EditorChangeTransaction::runRules()
{
    if (m_hooks.beforeRules)
        m_hooks.beforeRules();
    m_isRunningRules = true;
    if (m_hooks.runRules)
        m_hooks.runRules(m_pending);
    m_isRunningRules = false;
}

void EditorChangeTransaction::deliver(EditorChange change)
{
    ++m_noticeDepth;
    if (m_hooks.deliver)
        m_hooks.deliver(change);
    --m_noticeDepth;
}

void EditorChangeTransaction::postPendingNotice()
{
    if (std::exchange(m_isNoticePosted, true))
        return;
    QTimer::singleShot(0, &m_context, [this] {
        m_isNoticePosted = false;
        if (!isOpen() && m_noticeDepth == 0)
            flush();
    });
}

void EditorChangeTransaction::flush()
{
    if (m_isRunningRules || m_isClosing)
        return;
    if (m_noticeDepth > 0) {
        postPendingNotice();
        return;
    }
    // Read after the rules ran: what they announced goes out with the command.
    runRules();
    EditorChange change = std::exchange(m_pending, {});
    // Only the playback clock moves the time alone; a command that moved it placed the
    // playhead.
    if (change.has(EditorChange::time))
        change |= EditorChange::playhead;
    if (change.any())
        deliver(change);
}

} // namespace frambolt
