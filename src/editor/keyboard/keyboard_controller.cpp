// KeyboardController: the keyboard commands of the focused editor window.

#include "editor/keyboard/keyboard_controller.h"

#include "editor/clips/layer_duplication.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"

namespace frambolt {

namespace {

// Shift does not count, so Shift with an arrow still steps the playhead.
bool hasCommandModifier(const EditorKeyPress& key)
{
    return key.command || key.control || key.option;
}

} // namespace

KeyboardController::KeyboardController(EditorCommitPort& editor, TimelineViewport& view,
                                       TimelinePlayheadEdits& edits, LayerPasteboard& clipboard,
                                       Commands commands, const EditorWindowActionHooks& window)
    : m_editor(editor), m_view(view), m_edits(edits), m_clipboard(clipboard), m_commands(commands),
      m_window(window)
{
}

// The order of the tests matters: Escape, then the text field's claim, then Command chords, then
// bare keys. A command that reports false leaves the key to the later tests, and a press nothing
// takes returns false at the end.
bool KeyboardController::handleEditorKeyDown(const EditorKeyPress& key, bool textInputFocused)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    using Key = EditorKeyPress::Key;
    // Held over the whole press; the duplicate commands open their own scope inside this one.
    const EditorChangeScope scope(m_editor);
    if (key.key == Key::escape) {
        m_commands.workspace.handleEscape();
        return true;
    }
    if (textInputFocused)
        return false;

    const QString& c = key.character;
    if (key.command && !c.isEmpty()) {
        // Leaves out repeats too, so holding the keys does not copy, cut or duplicate again and
        // again.
        const bool plainCommand = !key.isRepeat && !key.shift && !key.control && !key.option;
        const bool noControlOrOption = !key.control && !key.option;
        // Repeats are accepted, so holding the keys keeps undoing; Shift alone chooses redo.
        if (c == QLatin1String("z")) {
            key.shift ? m_commands.history.redo() : m_commands.history.undo();
            return true;
        }
        if (c == QLatin1String("s")) {
            m_commands.saving.saveProject();
            return true;
        }
        // The pasteboard call stands last in the condition because it does the work; its argument
        // is true for "x". When it returns false, no later test fits the chord and the key is
        // handed on.
        if ((c == QLatin1String("c") || c == QLatin1String("x")) && plainCommand &&
            m_clipboard.copyFocusedLayerToPasteboard(c == QLatin1String("x")))
            return true;
        // A selected annotation takes the key even when no copy could be made, so a zoom keyframe
        // is duplicated only while no annotation is selected.
        if (c == QLatin1String("d") && plainCommand) {
            if (m_editor.state().selection.selectedAnnotationID) {
                duplicateSelectedAnnotationAtEnd();
                return true;
            }
            if (duplicateSelectedZoomKeyframeOneSecondLater())
                return true;
        }
        if ((c == QLatin1String("=") || c == QLatin1String("-")) && noControlOrOption) {
            stepTimelineZoom(c == QLatin1String("=") ? 50 : -50);
            return true;
        }
        // The hook is tested before it is called, so an unset one gives false and the key stays
        // unused.
        if (c == QLatin1String("v") && noControlOrOption &&
            m_clipboard.pasteFocusedLayerFromPasteboard([this] {
                const auto& paste = m_window.pasteScreenMediaFromClipboard;
                return paste && paste();
            }))
            return true;
    }

    // Stands before the repeat check below, so a held arrow keeps stepping.
    if (!hasCommandModifier(key) && handleKeyboardTimelineStepHotkey(key.key))
        return true;

    // Trims go first. One that returns false falls through to the tool letters, none of which is
    // q, e or c, so the key is handed on.
    if (!c.isEmpty() && !key.isRepeat && !hasCommandModifier(key)) {
        if (handleKeyboardTimelineTrimHotkey(c))
            return true;
        static const std::pair<QLatin1String, EditorTool> toolLetters[] = {
            {QLatin1String("t"), EditorTool::text},      {QLatin1String("d"), EditorTool::draw},
            {QLatin1String("r"), EditorTool::rectangle}, {QLatin1String("b"), EditorTool::blur},
            {QLatin1String("h"), EditorTool::html},
        };
        for (const auto& [letter, tool] : toolLetters) {
            if (c == letter) {
                m_commands.workspace.setActiveTool(tool);
                return true;
            }
        }
    }

    if (key.key == Key::space && !key.isRepeat && !hasCommandModifier(key)) {
        m_commands.playback.togglePlayback();
        return true;
    }
    // Any modifiers, and every repeat: a held Delete keeps deleting.
    if (key.key == Key::backspace || key.key == Key::forwardDelete) {
        // The window's hook replaces the built-in removal. Neither is asked whether it removed
        // anything: the key counts as used.
        const auto& remove = m_window.removeFocusedItem;
        remove ? remove() : m_commands.removal.removeFocusedItem();
        return true;
    }
    return false;
}

void KeyboardController::stepTimelineZoom(double step)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_view.setTimelineZoomPercent(timelineZoomStepPercent(
        m_editor.state().timelineViewport.timelineZoomPercent, step, m_view.timelineDuration()));
}

bool KeyboardController::handleKeyboardTimelineStepHotkey(EditorKeyPress::Key key)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    using Key = EditorKeyPress::Key;
    if (key != Key::leftArrow && key != Key::rightArrow)
        return false;
    // From 12.5, left asks for 11.5 and right for 13.5.
    m_editor.setPlaybackTime(m_editor.state().playbackTime + (key == Key::leftArrow ? -1.0 : 1.0),
                             true);
    return true;
}

// Passes on the edit's own result, so a trim or split that reports false leaves the key unused.
bool KeyboardController::handleKeyboardTimelineTrimHotkey(const QString& character)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (character == QLatin1String("q"))
        return m_edits.trimSelectedTimelineClipLeftToPlayhead();
    if (character == QLatin1String("e"))
        return m_edits.trimSelectedTimelineClipRightToPlayhead();
    if (character == QLatin1String("c"))
        return m_edits.splitSelectedTimelineClipAtPlayhead();
    return false;
}

bool KeyboardController::duplicateSelectedAnnotationAtEnd()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    // The qualifier is needed: inside this member the bare name would find the member itself, not
    // the free function that makes the copy.
    if (!frambolt::duplicateSelectedAnnotationAtEnd(context()))
        return false;
    m_editor.timelineEditDidChange();
    return true;
}

bool KeyboardController::duplicateSelectedZoomKeyframeOneSecondLater()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    // No selected keyframe, or an ID that is not in the list, gives no index.
    const auto index =
        m_editor.state().zoom.zoomKeyframeIndex(m_editor.state().zoom.selectedKeyframeID());
    if (!index)
        return false;
    const ZelZoomKeyframe selected = m_editor.state().zoom.keyframes()[*index];
    // The clip that bounds the copy's time: the selected screen clip, else the editor state's
    // target clip, else the one at the playhead. If none is found, `clip` stays empty and is
    // passed on that way.
    std::optional<TimelineClip> clip = context().selectedScreenClip();
    if (!clip) {
        const std::vector<TimelineClip> clips = editorScreenClips(m_editor.state().editorTimeline);
        const std::optional<QUuid> targetID = context().editorStateTargetScreenClipID();
        const TimelineClip* found = targetID ? findClip(clips, *targetID) : nullptr;
        if (!found)
            found = timelineClipAt(m_editor.state().playbackTime, clips, kPlayheadLookupTolerance);
        // Copied out, because `found` points into `clips`, which ends with this block.
        if (found)
            clip = *found;
    }
    // All but the ID and the time is taken over; the new ID tells the two keyframes apart and is
    // handed on with the list below.
    ZelZoomKeyframe copy = selected;
    copy.id = QUuid::createUuid();
    copy.time = zoomKeyframeTimeOneSecondLater(selected.time, clip);
    std::vector<ZelZoomKeyframe> keyframes = m_editor.state().zoom.keyframes();
    keyframes.push_back(copy);
    // The look's change pipeline stores it on the clip, records the undo step and saves.
    m_editor.commitLook([&](EditorLookEdit& edit) {
        edit.zoom().replaceMediaZoomKeyframes(std::move(keyframes), copy.id, false);
    });
    return true;
}

} // namespace frambolt
