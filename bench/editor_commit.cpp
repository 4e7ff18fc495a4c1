// One committed edit of a segment's look through the editor's façade, on a project with 100
// screen clips and 2,000 annotations: what the commit costs the GUI thread (write-back onto
// the owner clip, undo step, snapshot, queueing the write), reported as a ratio to one bare
// encode of the same project measured in the same run (goal: under 0.3x). Encoding, hashing
// and writing run on the editor's writer thread; after the run the last write is waited for
// and read back. Printed beside it: the looks built and the saves queued per edit, and the
// looks built per edit once the window's workspace (every standard pane, shown off screen)
// follows the change notice too (goal: 1 however many panes show the look).

#include "core/atomic_file.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/ui/editor_pane_registry.h"
#include "editor/ui/shell/editor_workspace.h"
#include "project/zel_project_service.h"

#include "bench_support.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <memory>

using namespace frambolt;
using frambolt::bench::GoalOp;
using frambolt::bench::printGoal;

namespace {

constexpr int kClipCount = 100;
constexpr int kAnnotationsPerClip = 20;

ZelAnnotation makeAnnotation(int i)
{
    ZelAnnotation a;
    a.id = QUuid::createUuid();
    a.toolRawValue = QStringLiteral("text");
    a.roleRawValue = QStringLiteral("caption");
    a.geometry = ZelAnnotationGeometry::text({0.5, 0.97}, QStringLiteral("Caption %1").arg(i));
    a.color = {1, 1, 1, 1};
    a.lineWidth = 2;
    a.startTime = i * 0.5;
    a.duration = 2;
    a.fontSize = 42;
    return a;
}

ZelEditorState makeState(int clip)
{
    ZelEditorState s;
    s.canvasRatioRawValue = QStringLiteral("16:9");
    s.backgroundModeRawValue = QStringLiteral("Gradient");
    s.backgroundColor = {0.1, 0.2, 0.3, 1};
    s.selectedWallpaperPresetID = QStringLiteral("wallpaper-3");
    s.selectedGradientPresetID = QStringLiteral("sunset");
    s.activeToolRawValue = QStringLiteral("select");
    s.annotationColor = {1, 0, 0, 1};
    s.annotationLineWidth = 4;
    for (int i = 0; i < kAnnotationsPerClip; ++i)
        s.annotations.push_back(makeAnnotation(clip * kAnnotationsPerClip + i));
    return s;
}

EditorSession longSession()
{
    EditorSession session;
    session.id = QUuid::createUuid();
    session.projectID = QUuid::createUuid();
    session.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/user/Movies/Long take.mov"));
    session.timeline = TimelineProject::empty(QStringLiteral("Long take"));
    for (int c = 0; c < kClipCount; ++c) {
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.name = QStringLiteral("Long take.mov");
        clip.sourceURL = session.sourceURL;
        clip.startTime = c * 3.0;
        clip.duration = 3.0;
        clip.editorState = makeState(c);
        session.timeline.append(clip, TimelineTrackKind::screen);
    }
    session.timelineDuration = kClipCount * 3.0;
    return session;
}

struct Editor {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    std::unique_ptr<FramboltEditorView> view;
    double lastPadding = 0;
    // Over every committed edit the benchmark ran: the edits, the looks built and the saves
    // queued (goal: one look and one save an edit).
    std::uint64_t edits = 0;
    std::uint64_t looksBuilt = 0;
    std::uint64_t saves = 0;
    // The same edits with the workspace shown: the edits and every look built for them, the
    // panes' refreshes and paints included.
    std::uint64_t editsWithPanes = 0;
    std::uint64_t looksBuiltWithPanes = 0;
    // Declared after the editor: its panes go first.
    std::unique_ptr<EditorWorkspace> workspace;

    Editor()
    {
        FramboltEditorView::Options options;
        const QUrl projects = QUrl::fromLocalFile(dir.path());
        options.projectsDirectory = [projects]() -> std::expected<QUrl, QString> {
            return projects;
        };
        view = std::make_unique<FramboltEditorView>(longSession(), settings, options);
        view->openProjectFileOnAppear();
        // Started as a window starts it: the change notice and its rules follow every commit.
        view->startEditorOnAppear({});
        const TimelineClip first = view->state().editorTimeline.tracks[0].clips[0];
        view->segmentState().applyEditorState(*first.editorState, true, true, first);
        QCoreApplication::processEvents(); // the apply settles
    }

    // The window's content over this editor, every standard pane in its slot, laid out and
    // painted off screen.
    void showWorkspace()
    {
        if (workspace)
            return;
        workspace = std::make_unique<EditorWorkspace>(EditorPaneContext{*view, nullptr},
                                                      standardEditorPanes());
        workspace->resize(1440, 900);
        workspace->show();
        QCoreApplication::processEvents(); // laid out and painted once
    }

    // The file holds the last committed look.
    bool lastEditLanded()
    {
        view->waitForPendingWrites();
        const auto bytes = readWholeFile(view->document().projectFileURL()->toLocalFile());
        if (!bytes)
            return false;
        const auto project = ZelProjectService().decodeProject(*bytes);
        return project && project->editorState.paddingAmount == lastPadding &&
               view->document().saveStatus().saved;
    }
};

Editor& editor()
{
    static Editor e;
    return e;
}

void BM_CommittedEdit(benchmark::State& state)
{
    Editor& e = editor();
    const std::uint64_t looksBefore = e.view->segmentState().looksBuilt();
    const std::uint64_t savesBefore = e.view->document().savesQueued();
    for (auto _ : state) {
        const double padding = ++e.lastPadding;
        e.view->commitLook(
            [padding](EditorLookEdit& edit) { edit.look().paddingAmount = padding; });
        QCoreApplication::processEvents(); // finished writes report back: GUI-thread work too
    }
    e.edits += state.iterations();
    e.looksBuilt += e.view->segmentState().looksBuilt() - looksBefore;
    e.saves += e.view->document().savesQueued() - savesBefore;
}

// The edit of BM_CommittedEdit with the workspace's panes following it (and painting) as
// they do in a window; it counts the looks built, not the time.
void BM_CommittedEditWithPanes(benchmark::State& state)
{
    Editor& e = editor();
    e.showWorkspace();
    const std::uint64_t looksBefore = e.view->segmentState().looksBuilt();
    for (auto _ : state) {
        const double padding = ++e.lastPadding;
        e.view->commitLook(
            [padding](EditorLookEdit& edit) { edit.look().paddingAmount = padding; });
        QCoreApplication::processEvents(); // the panes refresh and paint
    }
    e.editsWithPanes += state.iterations();
    e.looksBuiltWithPanes += e.view->segmentState().looksBuilt() - looksBefore;
}

void BM_BareEncode(benchmark::State& state)
{
    Editor& e = editor();
    const ZelProjectFile project = e.view->currentProjectSnapshot(true);
    const ZelProjectService service;
    for (auto _ : state) {
        auto bytes = service.encodedData(project);
        benchmark::DoNotOptimize(bytes);
    }
}

BENCHMARK(BM_BareEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommittedEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommittedEditWithPanes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // the panes draw off screen; no display
    return bench::runBenchmarks<QApplication>(
        argc, argv, [] { editor(); },
        [](const bench::TimesReporter& times) {
            Editor& e = editor();
            if (e.edits > 0) {
                std::printf("\n");
                printGoal("looks built per committed edit", double(e.looksBuilt) / double(e.edits),
                          GoalOp::equal, 1, "");
                printGoal("saves queued per committed edit", double(e.saves) / double(e.edits),
                          GoalOp::equal, 1, "");
            }
            if (e.editsWithPanes > 0)
                printGoal("looks built per command with the workspace's panes",
                          double(e.looksBuiltWithPanes) / double(e.editsWithPanes), GoalOp::equal,
                          1, "");
            e.workspace.reset(); // the widgets go while the application lives
            const bool landed = editor().lastEditLanded();
            const auto commit = times.time("BM_CommittedEdit");
            const auto encode = times.time("BM_BareEncode");
            if (!commit || !encode || encode->cpu <= 0 || encode->real <= 0)
                return;
            std::printf("\nCommitted edit on the GUI thread: %.2f ms CPU, %.2f ms real; the bare "
                        "encode %.1f ms CPU; real / the bare encode %.2fx; last write read back: "
                        "%s\n",
                        commit->cpu, commit->real, encode->cpu, commit->real / encode->real,
                        landed ? "yes" : "NO");
            printGoal("committed edit / bare encode, CPU", commit->cpu / encode->cpu, GoalOp::below,
                      0.3);
        });
}
