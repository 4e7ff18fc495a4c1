#pragma once

// The editor's keyboard commands without a window system: one key press as the editor sees
// it, and the timeline zoom step of Ctrl-= and Ctrl--. KeyboardController::handleEditorKeyDown
// runs the commands; the key monitor turns the toolkit's key events into EditorKeyPress.
//
// Thread contract: pure values and functions, any thread.

#include <QString>

namespace frambolt {

struct EditorKeyPress {
    enum class Key { other, escape, space, backspace, forwardDelete, leftArrow, rightArrow };
    Key key = Key::other;
    // The key's character ignoring modifiers, lower-cased ("=" for plus, "-" for underscore);
    // empty for keys without one.
    QString character;
    bool command = false; // Ctrl
    bool control = false; // Meta
    bool option = false;  // Alt
    bool shift = false;
    bool isRepeat = false;
};

// The zoom after one step of `step` percent (±50) from `zoomPercent`: the current zoom
// clamped to 100 … the timeline's maximum, moved by the step, rounded to a multiple of 25
// (halves away from zero) and clamped again.
double timelineZoomStepPercent(double zoomPercent, double step, double timelineDuration);

} // namespace frambolt
