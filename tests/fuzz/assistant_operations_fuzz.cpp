// The assistant's operation replies and whole-project answers: strict decoding, the repair
// with its layout adjustments and caption segments, and the proposals built from them on a
// small fixed project. The first byte picks the reader; the rest is the reply text.

#include "fuzz_check.h"

#include "editor/model/assistant/json_payload_scan.h"
#include "editor/model/assistant/project_chat_operation.h"
#include "editor/model/assistant/project_chat_proposal.h"
#include "project/zel_project_service.h"

namespace {

using namespace frambolt;

// The first byte modulo 3 picks one of three readers: the payload scan with the strict decode of
// operations, a proposal built from operations, or a proposal built from a whole project. Both
// proposal readers end in checkProposal and work on one shared base, decoded from this JSON on
// first use and kept for the rest of the process. The base is encoded before and after the reader
// runs, so a reader that altered it fails the last check. The fixture has two 10-second clips that
// meet at 10 and fill the 20-second timeline, and four empty tracks.
const char* const kBase = R"({"version": 3, "projectID": "6F1C2B3A-9D4E-4F5A-8B6C-7D8E9F0A1B2C",
  "sourceURL": "file:///tmp/a.mov", "title": "a.zel", "mediaType": "video", "timelineDuration": 20,
  "savedAt": "2025-03-01T09:30:00Z",
  "projectChat": {"messages": [{"role": "user", "text": "hi", "timestamp": "2025-03-01T09:30:00Z"}]},
  "editorState": {"canvasRatioRawValue": "16:9", "backgroundModeRawValue": "Color",
    "backgroundColor": {"red": 0, "green": 0, "blue": 0, "alpha": 1}, "backgroundBlur": 0,
    "paddingAmount": 0, "cornerRadius": 0, "insetAmount": 0, "shadowStrength": 0,
    "selectedWallpaperPresetID": "", "selectedGradientPresetID": "", "activeToolRawValue": "select",
    "annotationColor": {"red": 1, "green": 1, "blue": 1, "alpha": 1}, "annotationLineWidth": 2,
    "textAnnotationContent": "", "annotations": []},
  "timeline": {"id": "0D4C5E2A-1B3F-4C6D-8E9F-A0B1C2D3E4F5", "name": "a", "tracks": [
    {"id": "0D4C5E2A-1B3F-4C6D-8E9F-A0B1C2D3E401", "kind": "screen", "clips": [
      {"id": "0D4C5E2A-1B3F-4C6D-8E9F-A0B1C2D3E4A1", "name": "One", "sourceURL": "file:///tmp/a.mov",
       "startTime": 0, "duration": 10, "sourceStartOffset": 0},
      {"id": "0D4C5E2A-1B3F-4C6D-8E9F-A0B1C2D3E4A2", "name": "Two", "sourceURL": "file:///tmp/a.mov",
       "startTime": 10, "duration": 10, "sourceStartOffset": 10}]},
    {"id": "0D4C5E2A-1B3F-4C6D-8E9F-A0B1C2D3E402", "kind": "camera", "clips": []},
    {"id": "0D4C5E2A-1B3F-4C6D-8E9F-A0B1C2D3E403", "kind": "audio", "clips": []},
    {"id": "0D4C5E2A-1B3F-4C6D-8E9F-A0B1C2D3E404", "kind": "overlay", "clips": []},
    {"id": "0D4C5E2A-1B3F-4C6D-8E9F-A0B1C2D3E405", "kind": "caption", "clips": []}]}})";

const ProjectChatProposalBase& base()
{
    static const ProjectChatProposalBase value = [] {
        ProjectChatProposalBase b;
        // value() throws if the fixture does not decode, so an edit that breaks kBase shows on the
        // first non-empty input, whichever reader it picks.
        b.project = ZelProjectService().decodeProject(QByteArray(kBase)).value();
        // Both expectations are copied from the decoded project, so they follow kBase when it is
        // edited.
        b.expectedSourceURL = b.project.sourceURL;
        b.expectedMediaType = b.project.mediaType;
        return b;
    }();
    return value;
}

void checkProposal(const ProjectChatProposal& proposal)
{
    fuzz::check(proposal.validationMessage.has_value(), "every proposal says how it validated");
    // Arbitrary text seldom gives an applicable proposal, so this is a normal end.
    // validatedProject is dereferenced only below this line.
    if (!proposal.isApplicable())
        return;
    fuzz::check(proposal.validatedProject->projectChat == base().project.projectChat,
                "a proposal keeps the open project's conversation");
    fuzz::check(proposal.validatedProject->sourceURL == base().project.sourceURL,
                "a proposal keeps the project's source");
    fuzz::check(projectChatProjectForConfirm(proposal, base()).has_value(),
                "a valid proposal confirms on its unchanged base");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // A one-byte input gives an empty reply text. fromUtf8 replaces invalid sequences, so the
    // readers get a proper string from any bytes.
    const QString text = QString::fromUtf8(fuzz::bytesOf(data + 1, size - 1));
    const QByteArray before = ZelProjectService().encodedData(base().project).value();
    // Seeds can be typed as text: '0' is 48 and 48 % 3 is 0, so a leading '0', '1' or '2' picks
    // the three cases in order.
    switch (data[0] % 3) {
    case 0: {
        for (const QString& candidate : projectChatJSONPayloadCandidates(text))
            fuzz::check(!candidate.isEmpty(), "a candidate is not empty");
        if (const auto envelope = decodeProjectChatOperations(text))
            fuzz::check(!envelope->operations.empty(), "a decoded reply has operations");
        break;
    }
    case 1:
        checkProposal(makeProjectChatProposalFromOperations(QStringLiteral("s"), text, base()));
        break;
    default:
        checkProposal(makeProjectChatProposalFromProject(QStringLiteral("s"), text, base()));
        break;
    }
    fuzz::check(ZelProjectService().encodedData(base().project).value() == before,
                "the base project is never changed");
    return 0;
}
