// FramboltEditorView: the keyboard commands of the focused editor window.

#include "editor/frambolt_editor_view.h"

#include "editor/layer_duplication.h"
#include "project/timeline_queries.h"

namespace frambolt {

namespace {

// Shift is not counted, so Shift with Space or an arrow still passes the plain-key tests below.
bool hasCommandModifier(const EditorKeyPress& key)
{
    return key.command || key.control || key.option;
}

} // namespace

// Returns true when the key has been used up. The order of the tests decides who gets a key:
// Escape, then a focused text field, the command shortcuts, and last the plain keys. A shortcut
// whose edit reports false falls through to the later tests.
bool FramboltEditorView::handleEditorKeyDown(const EditorKeyPress& key, bool textInputFocused)
{
    using Key = EditorKeyPress::Key;
    const ChangeScope scope(*this);
    if (key.key == Key::escape) {
        handleEscape();
        return true;
    }
    // Escape has been dealt with above, so it works while typing. Every other key is left to the
    // text field, Delete and Space included.
    if (textInputFocused)
        return false;

    const QString& c = key.character;
    if (key.command && !c.isEmpty()) {
        // Stricter than noControlOrOption: it also turns away Shift and repeats, so holding the
        // keys down cannot cut or duplicate over and over.
        const bool plainCommand = !key.isRepeat && !key.shift && !key.control && !key.option;
        const bool noControlOrOption = !key.control && !key.option;
        if (c == QLatin1String("z")) {
            // Repeats are let through, so holding the shortcut keeps stepping through the history.
            key.shift ? redo() : undo();
            return true;
        }
        if (c == QLatin1String("s")) {
            m_versions->saveProject();
            return true;
        }
        if ((c == QLatin1String("c") || c == QLatin1String("x")) && plainCommand &&
            copyFocusedLayerToPasteboard(c == QLatin1String("x")))
            return true;
        if (c == QLatin1String("d") && plainCommand) {
            // A selected annotation wins over a selected zoom keyframe, and the key counts as used
            // even when the duplication returns false.
            if (m_state.selection.selectedAnnotationID) {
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
        if (c == QLatin1String("v") && noControlOrOption &&
            pasteFocusedLayerFromPasteboard(m_windowActionHooks.pasteScreenMediaFromClipboard))
            return true;
    }

    if (!hasCommandModifier(key) && handleKeyboardTimelineStepHotkey(key.key))
        return true;

    // The trim letters go first. When a trim or split returns false, the same letter is still
    // compared with the tool letters.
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
                setActiveTool(tool);
                return true;
            }
        }
    }

    if (key.key == Key::space && !key.isRepeat && !hasCommandModifier(key)) {
        m_preview->togglePlayback();
        return true;
    }
    // Any modifiers, and every repeat: a held Delete keeps deleting.
    if (key.key == Key::backspace || key.key == Key::forwardDelete) {
        // An installed hook replaces the built-in removal; the two never both run.
        const auto& remove = m_windowActionHooks.removeFocusedItem;
        remove ? remove() : removeFocusedItem();
        return true;
    }
    return false;
}

void FramboltEditorView::stepTimelineZoom(double step)
{
    setTimelineZoomPercent(
        timelineZoomStepPercent(m_state.chrome.timelineZoomPercent, step, timelineDuration()));
}

bool FramboltEditorView::handleKeyboardTimelineStepHotkey(EditorKeyPress::Key key)
{
    using Key = EditorKeyPress::Key;
    if (key != Key::leftArrow && key != Key::rightArrow)
        return false;
    // One second per press: at 3.5 the left arrow asks for 2.5 and the right arrow for 4.5.
    // Repeats are accepted, so a held arrow keeps moving.
    setPlaybackTime(m_state.playbackTime + (key == Key::leftArrow ? -1.0 : 1.0), true);
    return true;
}

// Passes on the result of the edit itself, so a letter that changed nothing is not reported as
// used.
bool FramboltEditorView::handleKeyboardTimelineTrimHotkey(const QString& character)
{
    if (character == QLatin1String("q"))
        return trimSelectedTimelineClipLeftToPlayhead();
    if (character == QLatin1String("e"))
        return trimSelectedTimelineClipRightToPlayhead();
    if (character == QLatin1String("c"))
        return splitSelectedTimelineClipAtPlayhead();
    return false;
}

bool FramboltEditorView::duplicateSelectedAnnotationAtEnd()
{
    const ChangeScope scope(*this);
    // The namespace is spelled out because the bare name would find this member, which takes no
    // arguments.
    if (!frambolt::duplicateSelectedAnnotationAtEnd(*m_context))
        return false;
    timelineEditDidChange();
    return true;
}

bool FramboltEditorView::duplicateSelectedZoomKeyframeOneSecondLater()
{
    const ChangeScope scope(*this);
    const auto index = m_state.zoom.zoomKeyframeIndex(m_state.zoom.selectedKeyframeID());
    if (!index)
        return false;
    const ZelZoomKeyframe selected = m_state.zoom.keyframes()[*index];
    std::optional<TimelineClip> clip = m_context->selectedScreenClip();
    // The clip is looked for in three places: the selection, the clip the editor state targets,
    // then the clip under the playhead. If none is found, clip stays empty and is passed on that
    // way.
    if (!clip) {
        const std::vector<TimelineClip> clips = editorScreenClips(m_state.editorTimeline);
        const std::optional<QUuid> targetID = m_context->editorStateTargetScreenClipID();
        const TimelineClip* found = targetID ? findClip(clips, *targetID) : nullptr;
        if (!found)
            found = timelineClipAt(m_state.playbackTime, clips, kPlayheadLookupTolerance);
        // Copied out because found points into the local clips vector, which ends with this block.
        if (found)
            clip = *found;
    }
    ZelZoomKeyframe copy = selected;
    // A fresh id keeps the copy distinct from its source; every other field except the time is
    // taken over.
    copy.id = QUuid::createUuid();
    copy.time = zoomKeyframeTimeOneSecondLater(selected.time, clip);
    std::vector<ZelZoomKeyframe> keyframes = m_state.zoom.keyframes();
    keyframes.push_back(copy);
    m_state.zoom.replaceMediaZoomKeyframes(std::move(keyframes), copy.id, false);
    // The look's change pipeline stores it on the clip, records the undo step and saves.
    editorStateDidChange();
    emit stateChanged();
    return true;
}

} // namespace frambolt
