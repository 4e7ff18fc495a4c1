#pragma once

// An edit answer of the assistant as a reviewable proposal: the project the answer would
// make, validated against the open project, never applied until the user confirms it.
//
// A proposal is built on the project as it is now (never on a code-mode draft), keeps the
// open project's transcript and publish section whatever the answer wrote, and may only name
// files the project or the media library already holds. It remembers what it was built from
// so that Confirm can rebuild it on the project as it is then: operations are applied again,
// so later edits survive; a whole-project answer is refused once the project changed.
//
// Thread contract: value types and pure functions, callable from any thread.

#include "editor/model/assistant/assistant_json.h"
#include "editor/model/assistant/project_chat_operation.h"
#include "project/zel_project_file.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <expected>
#include <optional>
#include <vector>

namespace frambolt {

// What a proposal is built against: the current project snapshot, the source and media type
// the open project must keep, and the files of the shared media library.
struct ProjectChatProposalBase {
    ZelProjectFile project;
    std::optional<QUrl> expectedSourceURL;
    std::optional<EditorMediaType> expectedMediaType;
    std::vector<QUrl> mediaLibraryURLs;
};

struct ProjectChatProposal {
    QUuid id; // new for every proposal built
    QString summary;
    QString projectJSON; // the proposed document; re-encoded when it validated
    std::optional<ZelProjectFile> validatedProject;
    std::optional<QString> validationMessage;
    // What Confirm rebuilds from: the text of an operations answer, read again on the
    // project as it is then (a partial look merges onto the current one), or none for a
    // whole-project answer, which is checked against the content hash of its base instead.
    std::optional<QString> operationsText;
    QByteArray baseContentHash;

    bool isApplicable() const { return validatedProject.has_value(); }
};

inline constexpr const char* kProjectChatValidatedMessage =
    "Validated against the current project source and media type.";
inline constexpr const char* kProjectChatProjectChangedMessage =
    "The project changed since Nimbra's proposal. Ask again.";
inline constexpr const char* kProjectChatNotValidStatus =
    "Nimbra's proposed action is not valid `.zel` JSON yet";

// Hash of what an edit can change: the document without its transcript, publish section and
// save date.
QByteArray projectChatContentHash(const ZelProjectFile& project);

// From an operations answer: strict decoding, else the repair; applied to the base project.
ProjectChatProposal makeProjectChatProposalFromOperations(const QString& summary,
                                                          const QString& operationsJSON,
                                                          const ProjectChatProposalBase& base);
// From a whole-project answer: each payload candidate is decoded and validated in turn.
ProjectChatProposal makeProjectChatProposalFromProject(const QString& summary,
                                                       const QString& projectJSON,
                                                       const ProjectChatProposalBase& base);
// A pending proposal stored with the project: a whole project, else operations on the base.
ProjectChatProposal makeProjectChatRestoredPendingProposal(const QString& summary,
                                                           const QString& projectJSON,
                                                           const ProjectChatProposalBase& base);

// The project Confirm commits, rebuilt on `current`; the message when it cannot be applied.
// A refused proposal stays pending with that message.
std::expected<ZelProjectFile, QString>
projectChatProjectForConfirm(const ProjectChatProposal& proposal,
                             const ProjectChatProposalBase& current);

// Validation plus the file check: every file the proposal names is one the base project
// names or the media library holds ("refers to a file that is not in this project: ").
std::expected<void, QString>
validateProjectChatProposedProject(const ZelProjectFile& proposed,
                                   const ProjectChatProposalBase& base);

} // namespace frambolt
