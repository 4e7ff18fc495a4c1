/*
 * Holds the project's JSON as editable text and moves it both ways: encoded from the project into
 * the draft, and decoded and validated from the draft back into the project. The text lives in
 * m_codeModeEditorStore, while the shared state carries a revision that rises when the text is
 * replaced or goes stale. While m_textFollowsProject is set the stored text is out of date, so
 * reads go through codeModeEditorStore(), which encodes it first. Search, replace and formatting
 * work on that same text and report through the status and the revealed range.
 */
#include "editor/code/code_mode_controller.h"

#include "editor/model/code/code_mode_draft_look.h"
#include "editor/model/code/code_mode_text_edits.h"
#include "editor/editor_change_observers.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"
#include "project/zel_project_service.h"
#include "project/zel_project_validator.h"

#include <QStringEncoder>

#include <utility>

namespace frambolt {

CodeModeController::CodeModeController(EditorCommitPort& editor,
                                       EditorStateWriter<CodeModeState> codeMode,
                                       LoadedProjectApplier& versions)
    : m_editor(editor), m_codeMode(std::move(codeMode)), m_versions(versions)
{
    // Both hooks capture this controller, so neither may be called after it is destroyed.
    EditorObserverHooks& hooks = m_editor.observerHooks();
    hooks.refreshCodeModeDraftFromProject = [this] { refreshCodeModeDraftFromProject(); };
    hooks.persistProjectPublishState = [this] { persistProjectPublishState(); };
}

// Only the draft is replaced, even for a proposal with validation issues; the project stays as it
// is until applyCodeModeDraft runs.
void CodeModeController::loadProposal(const QString& projectJSON, bool applicable)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    setCodeModeDraft(projectJSON);
    setCodeModeStatus(applicable ? QStringLiteral("Loaded Nimbra proposal")
                                 : QStringLiteral("Loaded Nimbra proposal with validation issues"),
                      !applicable);
}

void CodeModeController::setCodeModeStatus(std::optional<QString> message, bool isError)
{
    auto codeMode = m_codeMode.write();
    codeMode->codeModeStatusMessage = std::move(message);
    codeMode->codeModeStatusIsError = isError;
}

CodeModeTextStore& CodeModeController::codeModeEditorStore()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The flag is cleared together with the test, so one refresh costs at most one encoding
    // however often the text is read. If encoding fails, the previous text stays.
    if (std::exchange(m_textFollowsProject, false))
        if (auto text = encodedCurrentProjectText())
            m_codeModeEditorStore.text = *text;
    return m_codeModeEditorStore;
}

void CodeModeController::setCodeModeDraft(const QString& text)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    // An explicit text overrides a pending refresh; with the flag still set, the next read would
    // replace it with the project's text.
    m_textFollowsProject = false;
    m_codeModeEditorStore.text = text;
    ++m_codeMode.write()->codeModeEditorRevision;
    m_editor.announceStateChanged();
}

std::expected<QString, QString> CodeModeController::encodedCurrentProjectText()
{
    auto bytes = ZelProjectService().encodedData(m_editor.currentProjectSnapshot(true));
    if (!bytes)
        return std::unexpected(description(bytes.error()));
    return QString::fromUtf8(*bytes);
}

void CodeModeController::refreshCodeModeDraftSilently()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Encoding a large project takes a while: a closed window's text is encoded when it is
    // next read (opening the window reloads it anyway).
    if (!m_editor.state().panels.isCodeModeWindowPresented) {
        EditorChangeScope scope(m_editor);
        m_textFollowsProject = true;
        // The revision rises although nothing is encoded yet, which tells whoever compares
        // revisions that the text must be read again.
        ++m_codeMode.write()->codeModeEditorRevision;
        m_editor.announceStateChanged();
        return;
    }
    // A failed encoding leaves draft and status untouched here, whereas
    // refreshCodeModeDraftFromProject reports it.
    if (auto text = encodedCurrentProjectText())
        setCodeModeDraft(*text);
}

void CodeModeController::refreshCodeModeDraftFromProject()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    if (auto text = encodedCurrentProjectText()) {
        setCodeModeDraft(*text);
        setCodeModeStatus(QStringLiteral("Loaded"), false);
    } else {
        setCodeModeStatus(QStringLiteral("Load failed: ") + text.error(), true);
    }
    m_editor.announceStateChanged();
}

void CodeModeController::revealInCodeMode(qsizetype location, qsizetype length)
{
    auto c = m_codeMode.write();
    c->codeModeRevealedRange = CodeModeTextRange{location, length};
    // Counted separately from the range, so that revealing the same range twice still registers as
    // a new request.
    ++c->codeModeRevealRevision;
}

void CodeModeController::setCodeModeSearchQuery(const QString& query)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    m_codeMode.write()->codeModeSearchQuery = query;
    // Each change of the query searches from the top. Without a match the previously revealed
    // range stays, and no status is set, unlike in findNextInCodeMode.
    if (!query.isEmpty())
        if (const qsizetype at = codeModeEditorStore().text.indexOf(query, 0, Qt::CaseSensitive);
            at >= 0)
            revealInCodeMode(at, query.size());
    m_editor.announceStateChanged();
}

void CodeModeController::findNextInCodeMode(qsizetype from)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    const QString& query = m_editor.state().codeMode.codeModeSearchQuery;
    const QString& text = codeModeEditorStore().text;
    // Searches from the given position, then wraps to the top. For "ab" in "ab cd ab", a search
    // from 1 finds 6, and one from 7 finds nothing ahead and returns to 0.
    qsizetype at = query.isEmpty() ? -1 : text.indexOf(query, from, Qt::CaseSensitive);
    if (at < 0 && !query.isEmpty())
        at = text.indexOf(query, 0, Qt::CaseSensitive);
    if (query.isEmpty())
        setCodeModeStatus(QStringLiteral("Search is empty"), true);
    else if (at < 0)
        setCodeModeStatus(QStringLiteral("No match"), true);
    else
        revealInCodeMode(at, query.size());
    m_editor.announceStateChanged();
}

void CodeModeController::setCodeModeReplaceText(const QString& text)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    m_codeMode.write()->codeModeReplaceText = text;
    m_editor.announceStateChanged();
}

void CodeModeController::replaceNextInCodeMode()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    const CodeModeState& c = m_editor.state().codeMode;
    if (c.codeModeSearchQuery.isEmpty()) {
        setCodeModeStatus(QStringLiteral("Search is empty"), true);
    } else if (auto text = replacingFirstOccurrence(codeModeEditorStore().text,
                                                    c.codeModeSearchQuery, c.codeModeReplaceText)) {
        // Located in the old text, before the draft is replaced, since the match is gone
        // afterwards. The position still holds in the new text because nothing ahead of the first
        // match changes: replacing "1" with "25" in "speed: 1" reveals location 7, length 2.
        const qsizetype at = codeModeEditorStore().text.indexOf(c.codeModeSearchQuery);
        setCodeModeDraft(*text);
        setCodeModeStatus(QStringLiteral("Replaced 1"), false);
        revealInCodeMode(at, c.codeModeReplaceText.size());
    } else {
        setCodeModeStatus(QStringLiteral("No match"), true);
    }
    m_editor.announceStateChanged();
}

void CodeModeController::replaceAllInCodeMode()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    const CodeModeState& c = m_editor.state().codeMode;
    if (c.codeModeSearchQuery.isEmpty()) {
        setCodeModeStatus(QStringLiteral("Search is empty"), true);
    } else if (auto result = replacingAllOccurrences(
                   codeModeEditorStore().text, c.codeModeSearchQuery, c.codeModeReplaceText)) {
        // Later replacements may shift the text behind them, but not the first match, so its old
        // position is the one to reveal.
        const qsizetype first = codeModeEditorStore().text.indexOf(c.codeModeSearchQuery);
        setCodeModeDraft(result->text);
        setCodeModeStatus(QStringLiteral("Replaced %1").arg(result->count), false);
        revealInCodeMode(first, c.codeModeReplaceText.size());
    } else {
        setCodeModeStatus(QStringLiteral("No match"), true);
    }
    m_editor.announceStateChanged();
}

// Runs three stages, UTF-8 encoding, decoding and validation, and stops at the first that fails
// with its description. The draft and the project are left alone; with `updateStatus` false the
// status is too, and the caller learns of a failure only from the empty result.
std::optional<ZelProjectFile> CodeModeController::validateCodeModeDraft(bool updateStatus)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    const auto decoded = [this]() -> std::expected<ZelProjectFile, QString> {
        QStringEncoder encoder(QStringEncoder::Utf8);
        // The explicit QByteArray matters: encode() returns a lazy object that does its work on
        // conversion, so with auto the error check below would run too early. An unpaired
        // surrogate in the text is such an error.
        const QByteArray bytes = encoder.encode(codeModeEditorStore().text);
        if (encoder.hasError())
            return std::unexpected(description(ZelProjectServiceError::invalidFile));
        auto project = ZelProjectService().decodeProject(bytes);
        if (!project)
            return std::unexpected(description(project.error()));
        // Validation also takes the open project's source and media type, so the result depends on
        // the project and not on the text alone.
        if (auto valid =
                ZelProjectValidator::validate(*project, m_editor.state().currentProjectSourceURL,
                                              m_editor.state().currentProjectMediaType);
            !valid)
            return std::unexpected(valid.error().description());
        return std::move(*project);
    }();
    if (updateStatus) {
        if (decoded)
            setCodeModeStatus(QStringLiteral("Valid JSON"), false);
        else
            setCodeModeStatus(QStringLiteral("Invalid: ") + decoded.error(), true);
        m_editor.announceStateChanged();
    }
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

void CodeModeController::formatCodeModeDraft()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    // An invalid draft ends the formatting quietly, keeping both text and status.
    const std::optional<ZelProjectFile> project = validateCodeModeDraft(false);
    if (!project)
        return;
    // Formatting is a round trip through the decoded project, so the layout is whatever the
    // encoder writes.
    if (auto bytes = ZelProjectService().encodedData(*project)) {
        setCodeModeDraft(QString::fromUtf8(*bytes));
        setCodeModeStatus(QStringLiteral("Formatted"), false);
    } else {
        setCodeModeStatus(QStringLiteral("Format failed: ") + description(bytes.error()), true);
    }
    m_editor.announceStateChanged();
}

void CodeModeController::applyCodeModeDraft()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    // Sets "Valid JSON" or the reason for refusal. A refusal stays visible, while a valid draft's
    // status is replaced below by the outcome of applying it.
    const std::optional<ZelProjectFile> project = validateCodeModeDraft(true);
    if (!project)
        return;
    // Taken before applying, as the state against which the result is compared to tell a real
    // change from none.
    const ZelProjectFile before = m_editor.currentProjectSnapshot(true);
    const std::vector<TimelineClip> screenClips =
        editorScreenClips(m_editor.state().editorTimeline);
    // The segment under the playhead is looked up in the project as it is before the apply; with
    // no segment there, the draft is built without one.
    const TimelineClip* segment =
        timelineClipAt(m_editor.state().playbackTime, screenClips, kPlayheadLookupTolerance);
    const ZelProjectFile draft = draftWithProjectLookOnItsSegment(
        *project, before, segment ? std::optional(segment->id) : std::nullopt);
    if (auto applied = m_versions.applyLoadedProjectSnapshot(draft, true); !applied) {
        setCodeModeStatus(applied.error(), true);
    } else if (sameProjectContent(m_editor.currentProjectSnapshot(true), before)) {
        // Nothing the document says differs from the project (or the editor's rules took it
        // back): saying "Applied" would claim a change that did not happen.
        setCodeModeStatus(QStringLiteral("No changes to apply"), false);
    } else {
        setCodeModeStatus(QStringLiteral("Applied"), false);
    }
    m_editor.announceStateChanged();
}

void CodeModeController::persistProjectPublishState()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    // With the window open the draft may hold edits not yet applied, so it is not refreshed. With
    // it closed the text is merely marked stale. The project is saved in both cases.
    if (!m_editor.state().panels.isCodeModeWindowPresented)
        refreshCodeModeDraftSilently();
    m_editor.saveThroughSaveChain();
}

} // namespace frambolt
