#pragma once

// The assistant's edit answers on the open editor: builds reviewable proposals on the project
// as it is now, and confirms one as a single edit of the timeline (one undo step, one save)
// through the editor's commit core. The conversation, its queue and the publish section stay
// the editor's: a proposal never replaces them.
//
// Thread contract: main thread only. Building a proposal decodes and encodes one project
// document; it runs inside the caller's step.

#include "editor/model/assistant/project_chat_proposal.h"

#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

class EditorCommitPort;

class AssistantProposalController {
public:
    // The files of the shared media library, which a proposal may name besides the project's.
    using MediaLibraryURLs = std::function<std::vector<QUrl>()>;

    explicit AssistantProposalController(EditorCommitPort& editor, MediaLibraryURLs library = {});

    // The current snapshot with the source and media type the project must keep.
    ProjectChatProposalBase proposalBase();

    ProjectChatProposal proposalFromOperations(const QString& summary,
                                               const QString& operationsJSON);
    ProjectChatProposal proposalFromProject(const QString& summary, const QString& projectJSON);
    ProjectChatProposal restoredProposal(const QString& summary, const QString& projectJSON);
    // A plain "change the caption to …" proposed without the model: the target caption's
    // text set, its timing and style kept. None when no caption can be targeted or the edit
    // cannot be applied to the project as it is now.
    std::optional<ProjectChatProposal> directCaptionReplacement(const QString& replacementText);

    // Applies the proposal rebuilt on the current project: its timeline, with the proposed
    // look on the segment the editor shows, as one timeline commit. On failure nothing
    // changes and the message says why ("The project changed since Nimbra's proposal. Ask
    // again." or "Nimbra's proposed action is not valid `.zel` JSON yet").
    std::expected<void, QString> confirm(const ProjectChatProposal& proposal);

private:
    EditorCommitPort& m_editor;
    MediaLibraryURLs m_library;
};

} // namespace frambolt
