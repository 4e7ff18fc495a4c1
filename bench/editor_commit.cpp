// One committed edit of a segment's look on a project with 100 screen clips and 2,000
// annotations, end to end: write-back onto the owner clip, undo tracking, snapshot, encode,
// atomic write and content hash. Reported beside the bare encode of the same project
// (goal: the whole commit under 30 ms).

#include "editor/editor_state_tracker.h"
#include "editor/editor_timeline.h"
#include "editor/project_document_controller.h"
#include "editor/project_snapshot.h"
#include "project/zel_project_service.h"

#include "bench_support.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

using namespace frambolt;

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

struct Editor {
    QTemporaryDir dir;
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("Long take"));
    QString canvasRatio = QStringLiteral("16:9");
    EditorUndoHistory history;
    EditorStateTracker tracker{timeline, canvasRatio, history};
    ZelEditorState live = makeState(0);
    QUuid projectID = QUuid::createUuid();
    QUrl source = QUrl::fromLocalFile(QStringLiteral("/home/user/Movies/Long take.mov"));
    std::unique_ptr<ProjectDocumentController> document;

    Editor()
    {
        for (int c = 0; c < kClipCount; ++c) {
            TimelineClip clip;
            clip.id = QUuid::createUuid();
            clip.name = QStringLiteral("Long take.mov");
            clip.sourceURL = source;
            clip.startTime = c * 3.0;
            clip.duration = 3.0;
            clip.editorState = makeState(c);
            timeline.append(clip, TimelineTrackKind::screen);
        }
        const QUrl projects = QUrl::fromLocalFile(dir.path());
        document = std::make_unique<ProjectDocumentController>(
            projectID, source, [this] { return snapshot(); },
            [projects]() -> std::expected<QUrl, QString> { return projects; });
        tracker.setEditorStateUIOwnerClipID(timeline.tracks[0].clips[0].id);
        tracker.setAutosave([this] { document->autosaveProject(); });
        tracker.resetHistoryBaseline(live);
    }

    ZelProjectFile snapshot() const
    {
        ProjectSnapshotInput input;
        input.projectID = projectID;
        input.sourceURL = source;
        input.titleStem = document->normalizedProjectTitleStem();
        input.timelineDuration = editorTimelineDuration(timeline, 0.1);
        input.timeline = timelinePersistingActiveEditorState(
            timeline, tracker.editorStateUIOwnerScreenClipID(), live, canvasRatio);
        input.editorState = live;
        input.projectPublish = currentProjectPublishState(ProjectPublishForm{});
        return makeProjectSnapshot(std::move(input), QDateTime::currentDateTimeUtc());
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
    double padding = 0;
    for (auto _ : state) {
        e.live.paddingAmount = ++padding;
        e.tracker.editorStateChanged(e.live);
        if (!e.document->saveStatus().saved)
            state.SkipWithError("save failed");
    }
}

void BM_BareEncode(benchmark::State& state)
{
    Editor& e = editor();
    const ZelProjectFile project = e.snapshot();
    const ZelProjectService service;
    for (auto _ : state) {
        auto bytes = service.encodedData(project);
        benchmark::DoNotOptimize(bytes);
    }
}

BENCHMARK(BM_BareEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommittedEdit)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(
        argc, argv, [] { editor(); },
        [](const bench::TimesReporter& times) {
            const auto commit = times.time("BM_CommittedEdit");
            const auto encode = times.time("BM_BareEncode");
            if (!commit || !encode || encode->cpu <= 0)
            return;
            std::printf(
                "\nCommitted edit %.1f ms CPU (goal < 30 ms) = %.2fx the bare encode (%.1f ms)\n",
                commit->cpu, commit->cpu / encode->cpu, encode->cpu);
        });
}
