#pragma once

// The start-up sequence of a newly shown editor window, in its numbered steps: the canvas
// ratio, the screen track, linked camera audio, the project file and title, the default
// export settings, the first look, the playhead, the first save, the version history and the
// lane recorders. Steps owned by other components run through hooks by their number.
//
// Thread contract: main thread only.

#include "capture/capture_options.h"
#include "editor/editor_commit_port.h"

#include <QObject>

#include <functional>
#include <map>

namespace frambolt {

class EditorStateTracker;
class LaneRecordingController;
class SegmentEditorState;
class VersionsController;

class EditorStartup {
public:
    struct Options {
        // The application's ratio preset, used when the session has none.
        AspectRatioPreset modelRatioPreset = AspectRatioPreset::ratio16x9;
        // Steps of start-up owned by other components, by their number (1 … 25); a step
        // without a hook is skipped. Called in order with the built-in steps.
        std::map<int, std::function<void()>> hooks;
        // Called with each step number as it runs.
        std::function<void(int)> stepRan;
    };

    // The parts the steps act on, owned by the editor; `owner` bounds the steps posted to the
    // next turn of the event loop. Start-up is the core's own sequence, run before any
    // controller's command: it seeds the state itself.
    struct Parts {
        EditorCommitPort& editor;
        EditorViewState& state;
        SegmentEditorState& segment;
        EditorStateTracker& tracker;
        VersionsController& versions;
        LaneRecordingController& recording;
        QObject& owner;
    };

    explicit EditorStartup(Parts parts) : m_parts(parts) {}

    // Runs steps 1 … 25 in order (observers not attached yet: the caller attaches them).
    void run(const Options& options);

private:
    void applyStartupCanvasRatio(AspectRatioPreset modelPreset);
    void initializeScreenTrackIfNeeded();
    void applyDefaultExportSettingsIfNeeded();
    EditorViewState& state() { return m_parts.state; }

    Parts m_parts;
};

} // namespace frambolt
