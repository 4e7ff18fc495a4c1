#pragma once

// The two ways the editing benchmarks drive a long project: the timeline editing core on its
// own, wired as the editor wires it but without a save, and a whole editor view that saves
// into a temporary folder.

#include "editor/editor_annotation.h"
#include "editor/frambolt_editor_view.h"
#include "editor/timeline_editing_context.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace frambolt::bench {

struct TimelineEditingCore {
    EditorTimelineState state;
    EditorUndoHistory history;
    ZelEditorState look;
    EditorStateTracker tracker{state.editorTimeline, [this] { return state.canvasRatioRawValue(); },
                               history, [] { return 0.0; }};
    TimelineEditingServices services;
    TimelineEditingContext context{state, tracker, history, services};
    TimelineProject original;
    double playbackTime = 0;

    TimelineEditingCore(TimelineProject timeline, double baselineDuration, double playhead)
        : original(std::move(timeline)), playbackTime(playhead)
    {
        state.currentProjectBaselineDuration = baselineDuration;
        services.currentEditorState = [this] {
            ZelEditorState captured = look;
            captured.annotations = serializeAnnotations(state.annotations);
            return captured;
        };
        services.applyEditorState = [this](const ZelEditorState& applied, bool, bool,
                                           std::optional<QUuid> target) {
            EditorStateTracker::ProgrammaticApply scope(tracker);
            look = applied;
            state.annotations = editorAnnotations(applied, context.annotationLayout());
            tracker.setEditorStateUIOwnerClipID(target);
        };
        reset();
    }

    // Back to the timeline as built, nothing selected, the playhead where it started.
    void reset()
    {
        state.editorTimeline = original;
        state.selection = {};
        state.annotations.clear();
        tracker.setEditorStateUIOwnerClipID(std::nullopt);
        state.playbackTime = playbackTime;
        history.clear();
    }
};

struct BenchEditor {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    std::unique_ptr<FramboltEditorView> view;

    BenchEditor(TimelineProject timeline, const QUrl& source, double duration)
    {
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = source;
        session.timeline = std::move(timeline);
        session.timelineDuration = duration;
        FramboltEditorView::Options options;
        const QUrl projects = QUrl::fromLocalFile(dir.path());
        options.projectsDirectory = [projects]() -> std::expected<QUrl, QString> {
            return projects;
        };
        view = std::make_unique<FramboltEditorView>(session, settings, options);
        view->openProjectFileOnAppear();
    }
};

} // namespace frambolt::bench
