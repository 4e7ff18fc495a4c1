#pragma once

// The project-JSON window's commands: its text, search and replace, validation, formatting
// and applying the text as the whole project. Nothing of the text reaches the project before
// Apply, and Apply keeps the replaced project as a version first.
//
// The window's observed state is the editor's CodeModeState (state().codeMode), written only
// by these commands; the text itself lives in the store the text view shares.
//
// Thread contract: main thread only.

#include "editor/model/code/code_mode_text_store.h"
#include "editor/code/code_mode_links.h"
#include "editor/editor_commit_port.h"
#include "editor/editor_state_writer.h"
#include "editor/versions/versions_links.h"

#include <expected>
#include <optional>

namespace frambolt {

class CodeModeController : public PublishStatePersistence, public ProposalLoading {
public:
    // `versions` keeps the replaced project when a text is applied; it outlives this.
    CodeModeController(EditorCommitPort& editor, EditorStateWriter<CodeModeState> codeMode,
                       LoadedProjectApplier& versions);

    // The project-JSON window's text. Its editor writes every keystroke here and tells nobody;
    // nothing reaches the project before Apply. A text left to follow the project while the
    // window was closed is encoded here, when it is read.
    CodeModeTextStore& codeModeEditorStore();
    // Replaces the code-mode text from outside its editor and moves the revision on, so the
    // editor reloads it.
    void setCodeModeDraft(const QString& text);
    // An assistant's proposal as the text, with a status saying whether it can be applied.
    void loadProposal(const QString& projectJSON, bool applicable) override;
    // Reload: the project as its file would hold it, "Loaded" (or why not).
    void refreshCodeModeDraftFromProject();
    // The text follows the project without a status (after loads and publish saves); while
    // the window is closed, from its next read on.
    void refreshCodeModeDraftSilently();
    // The search text; its first match in the text is revealed, as a find field does.
    void setCodeModeSearchQuery(const QString& query);
    void setCodeModeReplaceText(const QString& text);
    // Return in the search field: reveals the next match at or after `from` (a position in
    // the text), else the first one; "Search is empty" or "No match" when there is none.
    void findNextInCodeMode(qsizetype from);
    // Replace and All: literal, case-sensitive, always from the start of the text. Each
    // reveals what it wrote: Replace the replaced text, All the first of its replacements.
    void replaceNextInCodeMode();
    void replaceAllInCodeMode();
    // The decoded project when the text is a valid project of this editor's source and media
    // type, else none; with `updateStatus` the status says which.
    std::optional<ZelProjectFile> validateCodeModeDraft(bool updateStatus);
    // Rewrites a valid text in the project file's form; an invalid one is left as it is.
    void formatCodeModeDraft();
    // Validates and applies the text: the replaced project is kept as a version first and the
    // applied one is saved. Nothing changes when either step fails.
    void applyCodeModeDraft();
    // The save after publish and assistant changes: the code-mode text follows the project
    // while its window is closed.
    void persistProjectPublishState() override;

private:
    void setCodeModeStatus(std::optional<QString> message, bool isError);
    void revealInCodeMode(qsizetype location, qsizetype length);
    // The current project encoded as its file would hold it.
    std::expected<QString, QString> encodedCurrentProjectText();

    EditorCommitPort& m_editor;
    EditorStateWriter<CodeModeState> m_codeMode;
    LoadedProjectApplier& m_versions;
    CodeModeTextStore m_codeModeEditorStore;
    bool m_textFollowsProject = false; // the text is the project's, to encode when read
};

} // namespace frambolt
