/*
 * Turns an assistant's edit answer into a proposal, and a confirmed proposal into the project to
 * commit. Both builders follow one path: decode the text, produce a project, put the base's own
 * sections back, run validateProjectChatProposedProject, and set validatedProject only when that
 * passes. A failed build still returns a proposal, with a message but no validatedProject, which
 * is what isApplicable reads. At confirm an operations answer goes through its builder again,
 * while a whole-project answer is compared by content hash. No state outlives a call; the JSON
 * cache is local to one build.
 */
#include "editor/model/assistant/project_chat_proposal.h"

#include "editor/model/assistant/json_payload_scan.h"
#include "editor/model/assistant/operation_application.h"
#include "editor/model/assistant/operation_repair.h"
#include "project/zel_project_service.h"
#include "project/zel_project_validator.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSet>

namespace frambolt {

namespace {

// Comparison form of a URL, so that two spellings of one file meet in the known set: the paths
// /a/b/../c/ and /a/c both end as /a/c. This is text work only and does not read the disk.
QString urlKey(const QUrl& url)
{
    return url.adjusted(QUrl::NormalizePathSegments | QUrl::StripTrailingSlash)
        .toString(QUrl::FullyEncoded);
}

// The same state type sits on the project and on single clips, so referencedURLs calls this for
// both. A new URL field in the state has to be added here too, or the file check would not see
// what a proposal writes there.
void addStateURLs(const ZelEditorState& state, std::vector<QUrl>& out)
{
    for (const auto& url : {state.uploadedBackgroundURL, state.uploadedBackgroundVideoURL,
                            state.cursorCustomImageURL}) {
        if (url)
            out.push_back(*url);
    }
    if (state.cursorCustomImageURLsByKind) {
        for (const auto& [kind, url] : *state.cursorCustomImageURLsByKind)
            out.push_back(url);
    }
    for (const auto& annotation : state.annotations) {
        if (annotation.rectFillMediaURL)
            out.push_back(*annotation.rectFillMediaURL);
    }
}

// Every file a project document names.
std::vector<QUrl> referencedURLs(const ZelProjectFile& project)
{
    // The source and the top-level state are collected before the timeline test, since a project
    // without a timeline still names those files. Duplicates are kept; the callers only insert
    // into a set or test one URL at a time.
    std::vector<QUrl> out{project.sourceURL};
    addStateURLs(project.editorState, out);
    if (!project.timeline)
        return out;
    for (const auto& track : project.timeline->tracks) {
        for (const auto& clip : track.clips) {
            out.push_back(clip.sourceURL);
            if (clip.appliedAudioSourceURL)
                out.push_back(*clip.appliedAudioSourceURL);
            if (clip.audioProcessingMetadata && clip.audioProcessingMetadata->originalSourceURL)
                out.push_back(*clip.audioProcessingMetadata->originalSourceURL);
            if (clip.editorState)
                addStateURLs(*clip.editorState, out);
        }
    }
    return out;
}

// Name used in the refusal message: the last path part, or the whole URL when the path has none,
// as with a trailing slash.
QString displayName(const QUrl& url)
{
    const QString name = QFileInfo(url.path()).fileName();
    return name.isEmpty() ? url.toDisplayString() : name;
}

// The proposal keeps the open project's conversation and publish section: an answer only
// edits content.
ZelProjectFile withBaseSections(ZelProjectFile proposed, const ZelProjectFile& base)
{
    proposed.projectChat = base.projectChat;
    proposed.projectPublish = base.projectPublish;
    return proposed;
}

// Encoding can fail, so the caller picks the fallback: an empty object for the base, the
// candidate's own text for a whole-project answer.
QString encodedText(const ZelProjectFile& project, const QString& fallback,
                    JsonValueCache* cache = nullptr)
{
    const auto data = ZelProjectService().encodedData(project, cache);
    return data ? QString::fromUtf8(*data) : fallback;
}

// validatedProject stays unset, so projectChatProjectForConfirm refuses this proposal at its first
// test.
ProjectChatProposal failedProposal(const QString& summary, const QString& json,
                                   const QString& message)
{
    ProjectChatProposal proposal;
    proposal.id = QUuid::createUuid();
    proposal.summary = summary;
    proposal.projectJSON = json;
    proposal.validationMessage = message;
    return proposal;
}

// Text that is no JSON object, such as an array, stops at the first test with the invalid-file
// message; a later failure passes on the service's own error.
std::expected<ZelProjectFile, QString> decodedProjectCandidate(const QString& candidate)
{
    const auto parsed = parseAssistantJson(candidate);
    if (!parsed || !parsed->is_object())
        return std::unexpected(description(ZelProjectServiceError::invalidFile));
    const auto project = ZelProjectService().decodeProject(candidate.toUtf8());
    if (!project)
        return std::unexpected(description(project.error()));
    return *project;
}

} // namespace

// The clip looks a proposal shares with its base are encoded once across the base's hash and
// the proposal's text.
static QByteArray proposalContentHash(const ZelProjectFile& project, JsonValueCache* cache)
{
    // Works on a copy because fields are overwritten before hashing. A new chat message between
    // proposal and confirm therefore leaves the hash equal, and the proposal can still be applied.
    ZelProjectFile content = project;
    content.projectChat.reset();
    content.projectPublish.reset();
    content.savedAt = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    const auto data = ZelProjectService().encodedData(content, cache);
    return QCryptographicHash::hash(data.value_or(QByteArray()), QCryptographicHash::Sha256);
}

QByteArray projectChatContentHash(const ZelProjectFile& project)
{
    return proposalContentHash(project, nullptr);
}

std::expected<void, QString> validateProjectChatProposedProject(const ZelProjectFile& proposed,
                                                                const ProjectChatProposalBase& base)
{
    const auto valid =
        ZelProjectValidator::validate(proposed, base.expectedSourceURL, base.expectedMediaType);
    if (!valid)
        return std::unexpected(valid.error().description());
    // Known files come from the base project and the media library together. If the base names
    // a.mp4 and the library holds b.png, a proposal naming both passes, and one naming c.png is
    // refused with that name in the message.
    QSet<QString> known;
    for (const QUrl& url : referencedURLs(base.project))
        known.insert(urlKey(url));
    for (const QUrl& url : base.mediaLibraryURLs)
        known.insert(urlKey(url));
    for (const QUrl& url : referencedURLs(proposed)) {
        if (!known.contains(urlKey(url)))
            return std::unexpected(
                QStringLiteral("refers to a file that is not in this project: ") +
                displayName(url));
    }
    return {};
}

ProjectChatProposal makeProjectChatProposalFromOperations(const QString& summary,
                                                          const QString& operationsJSON,
                                                          const ProjectChatProposalBase& base)
{
    // A lambda, so the base is encoded only on the paths that need its text.
    const auto baseText = [&base] { return encodedText(base.project, QStringLiteral("{}")); };
    auto envelope = decodeProjectChatOperations(operationsJSON);
    if (!envelope) {
        // The decoder's error is handed to the repair. If the repair fails as well, its message is
        // reported, not the decoder's.
        auto repaired =
            repairedProjectChatOperations(operationsJSON, base.project, envelope.error());
        if (!repaired)
            return failedProposal(summary, baseText(), repaired.error().message);
        envelope = std::move(repaired);
    }
    auto updated = applyingProjectChatOperations(*envelope, base.project);
    if (!updated)
        return failedProposal(summary, baseText(), updated.error().message);
    const ZelProjectFile proposed = withBaseSections(std::move(*updated), base.project);

    JsonValueCache cache;
    ProjectChatProposal proposal;
    proposal.id = QUuid::createUuid();
    proposal.summary = summary;
    proposal.baseContentHash = proposalContentHash(base.project, &cache);
    proposal.projectJSON = encodedText(proposed, QString(), &cache);
    // Empty text means the encoding failed. The base text takes its place, but validation below
    // still runs on the proposed project itself, not on this text.
    if (proposal.projectJSON.isEmpty())
        proposal.projectJSON = baseText();
    // Holds the answer as received, not the repaired envelope, so that confirm decodes and, if
    // needed, repairs it against the project of that moment.
    proposal.operationsText = operationsJSON;
    if (auto valid = validateProjectChatProposedProject(proposed, base); !valid) {
        proposal.validationMessage = valid.error();
        return proposal;
    }
    proposal.validatedProject = proposed;
    proposal.validationMessage = QString::fromLatin1(kProjectChatValidatedMessage);
    return proposal;
}

ProjectChatProposal makeProjectChatProposalFromProject(const QString& summary,
                                                       const QString& projectJSON,
                                                       const ProjectChatProposalBase& base)
{
    const QStringList candidates = projectChatJSONPayloadCandidates(projectJSON);
    if (candidates.isEmpty())
        return failedProposal(summary, projectJSON,
                              QStringLiteral("Nimbra returned project JSON that could not be "
                                             "decoded."));
    // Keeps the reason of the latest failure. If the first candidate does not decode and the
    // second names an unknown file, the message is about the file.
    QString last;
    for (const QString& candidate : candidates) {
        auto decoded = decodedProjectCandidate(candidate);
        if (!decoded) {
            last = decoded.error();
            continue;
        }
        const ZelProjectFile proposed = withBaseSections(std::move(*decoded), base.project);
        if (auto valid = validateProjectChatProposedProject(proposed, base); !valid) {
            last = valid.error();
            continue;
        }
        ProjectChatProposal proposal;
        proposal.id = QUuid::createUuid();
        proposal.summary = summary;
        proposal.projectJSON = encodedText(proposed, candidate);
        proposal.validatedProject = proposed;
        proposal.validationMessage = QString::fromLatin1(kProjectChatValidatedMessage);
        // Hash of the base, not of the proposed project, because confirm compares it with the
        // project open then. operationsText stays unset, which selects that comparison.
        proposal.baseContentHash = projectChatContentHash(base.project);
        return proposal;
    }
    return failedProposal(summary, projectJSON, last);
}

ProjectChatProposal makeProjectChatRestoredPendingProposal(const QString& summary,
                                                           const QString& projectJSON,
                                                           const ProjectChatProposalBase& base)
{
    ProjectChatProposal first = makeProjectChatProposalFromProject(summary, projectJSON, base);
    if (first.isApplicable())
        return first;
    ProjectChatProposal second = makeProjectChatProposalFromOperations(summary, projectJSON, base);
    // When both readings fail, the first is returned: it still holds the stored text, while a
    // failed operations decode would hold the base document instead.
    return second.isApplicable() ? second : first;
}

std::expected<ZelProjectFile, QString>
projectChatProjectForConfirm(const ProjectChatProposal& proposal,
                             const ProjectChatProposalBase& current)
{
    const QString notValid = QString::fromLatin1(kProjectChatNotValidStatus);
    if (!proposal.validatedProject)
        return std::unexpected(notValid);
    if (proposal.operationsText) {
        // Read again on the project as it is now, so edits made after the request stay.
        const ProjectChatProposal rebuilt = makeProjectChatProposalFromOperations(
            proposal.summary, *proposal.operationsText, current);
        if (!rebuilt.validatedProject)
            return std::unexpected(notValid);
        return *rebuilt.validatedProject;
    }
    if (projectChatContentHash(current.project) != proposal.baseContentHash)
        return std::unexpected(QString::fromLatin1(kProjectChatProjectChangedMessage));
    // The transcript and publish section can change without changing the hash, so the current ones
    // are put in again; otherwise the commit would bring back older ones.
    ZelProjectFile proposed = withBaseSections(*proposal.validatedProject, current.project);
    // The media library is not part of the hash, so a file that has left it since the proposal is
    // caught only by validating again.
    if (!validateProjectChatProposedProject(proposed, current))
        return std::unexpected(notValid);
    return proposed;
}

} // namespace frambolt
