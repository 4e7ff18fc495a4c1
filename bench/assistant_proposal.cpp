// One clip-look operation from the assistant turned into a proposal on a project of 100
// screen clips and 2,000 annotations (decode of the reply, merge onto the clip's look,
// application, validation, file check and the proposal's text), next to one bare decode plus
// encode of the same project. Prints the ratio of the two, both measured in this run.

#include "editor/model/assistant/project_chat_proposal.h"
#include "project/zel_project_service.h"

#include "bench_support.h"
#include "sample_project.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

using namespace frambolt;

namespace {

constexpr int kClipCount = 100;
constexpr int kAnnotationsPerClip = 20;

const ProjectChatProposalBase& base()
{
    static const ProjectChatProposalBase b = [] {
        ProjectChatProposalBase value;
        value.project = bench::sampleProject(kClipCount, kAnnotationsPerClip);
        for (auto kind : {TimelineTrackKind::camera, TimelineTrackKind::audio,
                          TimelineTrackKind::overlay, TimelineTrackKind::caption}) {
            // One track of each kind: the sample may hold some already.
            if (std::ranges::any_of(value.project.timeline->tracks,
                                    [kind](const TimelineTrack& t) { return t.kind == kind; }))
                continue;
            TimelineTrack track;
            track.id = QUuid::createUuid();
            track.kind = kind;
            value.project.timeline->tracks.push_back(track);
        }
        value.expectedSourceURL = value.project.sourceURL;
        value.expectedMediaType = value.project.mediaType;
        return value;
    }();
    return b;
}

const QByteArray& bytes()
{
    static const QByteArray b = ZelProjectService().encodedData(base().project).value();
    return b;
}

void BM_DecodeEncode(benchmark::State& state)
{
    const ZelProjectService service;
    for (auto _ : state) {
        auto decoded = service.decodeProject(bytes());
        auto encoded = service.encodedData(decoded.value());
        benchmark::DoNotOptimize(encoded);
    }
}

void BM_ClipOperationProposal(benchmark::State& state)
{
    const QString reply =
        QStringLiteral(
            R"({"operations": [{"type": "replace_clip_editor_state", "clipID": "%1", "editorState": {"mediaZoomPercent": 175}}]})")
            .arg(uuidString(base().project.timeline->tracks[0].clips[kClipCount / 2].id));
    for (auto _ : state) {
        auto proposal =
            makeProjectChatProposalFromOperations(QStringLiteral("Zoom"), reply, base());
        if (!proposal.isApplicable())
            state.SkipWithError(("the proposal did not validate: " +
                                 proposal.validationMessage.value_or(QString()).toStdString())
                                    .c_str());
        benchmark::DoNotOptimize(proposal);
    }
}

BENCHMARK(BM_DecodeEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipOperationProposal)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(
        argc, argv, [] { bytes(); },
        [](const bench::TimesReporter& times) {
            std::printf("\nProject with %d screen clips of %d annotations each, %lld bytes\n",
                        kClipCount, kAnnotationsPerClip, static_cast<long long>(bytes().size()));
            bench::printRatio(times, "BM_ClipOperationProposal", "BM_DecodeEncode", "<= 3x");
        });
}
