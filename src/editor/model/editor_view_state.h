#pragma once

// The working state of one editor window, grouped by the controller that owns it; each group's
// record lives in that controller's folder. Every member keeps the name and start value the
// rest of the editor refers to. Groups whose values are players, decoded media or platform
// handles belong to the components that own those resources and are not part of these records.
//
// Thread contract: main thread only.

#include "editor/model/editor_timeline_state.h"
#include "editor/model/bindings/inspector_tab_state.h"
#include "editor/model/canvas/annotation_tool_state.h"
#include "editor/model/captions/caption_task_state.h"
#include "editor/model/code/code_mode_state.h"
#include "editor/model/export/export_progress_state.h"
#include "editor/model/look/segment_look_state.h"
#include "editor/model/preview/preview_state.h"
#include "editor/model/recording/quick_recording_state.h"
#include "editor/model/versions/version_history_state.h"
#include "editor/model/workspace/panel_state.h"
#include "export/options/editor_export_options.h"
#include "project/editor_session.h"
#include "project/zel_records.h"
#include "render/editor_options.h"

#include <QUrl>
#include <QUuid>

namespace frambolt {

// Every group of one editor window: the timeline editing state it extends, then the rest by
// concern. The zoom working values (percent, anchor, duration, timing, offsets, rotations,
// perspective, camera auto-scale, default percent), the zoom keyframes and the selected
// keyframe live in `zoom`. Hover, focus, drop targets and pane sizes belong to the widgets
// that show them.
struct EditorViewState : EditorTimelineState {
    SegmentLookState look;
    ScreenCursorPreviewState cursorPreview;
    BackgroundPresetState backgroundPresets;
    BackgroundMediaState backgroundMedia;
    AnnotationToolState tools;
    TextColourPickerState textColourPickers;
    PlaybackState playback;
    LoadedSourceState loadedSources;
    InspectorTabState inspectorTabs;
    CaptionTaskState captionTasks;
    AudioCleanupTaskState cleanupTasks;
    WordTimingDraftState wordTimingDraft;
    VersionHistoryState versions;
    PanelState panels;
    CodeModeState codeMode;
    ChromeState chrome;
    TimelineViewportState timelineViewport;
    TimelineQuickRecordingState quickRecording;
    ExportProgressState exportProgress;
    LivePreviewGeometryState livePreview;

    // The identity of the open project, taken from its session.
    QUuid currentProjectID;
    QUrl currentProjectSourceURL;
    EditorMediaType currentProjectMediaType = EditorMediaType::video;
    // The status line under the editor (export, versions and media notices), the core's:
    // written through EditorCommitPort::showStatusMessage.
    std::optional<QString> exportMessage;
    // What the message is about, the alert's title; none for the editor's own.
    std::optional<QString> exportMessageTitle;
};

} // namespace frambolt
