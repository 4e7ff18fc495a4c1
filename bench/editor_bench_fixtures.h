#pragma once

// The two ways the editing benchmarks drive a long project: the timeline editing core on its
// own, wired as the editor wires it but without a save, and a whole editor view that saves
// into a temporary folder; and their reference, one bare encode of the editor's project.

#include "editor/model/canvas/editor_annotation.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "project/zel_project_service.h"

#include "bench_support.h"

#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <initializer_list>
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

inline void bareProjectEncode(benchmark::State& state, FramboltEditorView& view)
{
    const ZelProjectFile project = view.currentProjectSnapshot(true);
    const ZelProjectService service;
    for (auto _ : state) {
        auto bytes = service.encodedData(project);
        benchmark::DoNotOptimize(bytes);
    }
}

struct RatioRow {
    const char* name;  // the benchmark
    const char* label; // what it measured
    double below = 0;  // its goal: the ratio under this; 0 for a figure without a goal
};

// Each row's CPU time as a ratio to the bare encode's, measured under `encodeName`.
inline void printRatiosToBareEncode(const TimesReporter& times, const char* encodeName,
                                    std::initializer_list<RatioRow> rows)
{
    const auto encode = times.time(encodeName);
    if (!encode || encode->cpu <= 0)
        return;
    std::printf("\nRatios to one bare encode of the project (%.2f ms CPU):\n", encode->cpu);
    for (const RatioRow& row : rows) {
        const auto time = times.time(row.name);
        if (!time)
            continue;
        char label[128];
        std::snprintf(label, sizeof label, "  %-48s %7.2f ms CPU", row.label, time->cpu);
        if (row.below > 0)
            printGoal(label, time->cpu / encode->cpu, GoalOp::below, row.below);
        else
            std::printf("%s = %.2fx\n", label, time->cpu / encode->cpu);
    }
}

} // namespace frambolt::bench
