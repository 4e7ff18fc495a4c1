#include "editor/frambolt_editor_view.h"

#include "editor/code/code_mode_text_edits.h"
#include "project/zel_project_service.h"
#include "project/zel_project_validator.h"

#include <QStringEncoder>

namespace frambolt {

void FramboltEditorView::createCodeMode()
{
    m_observerHooks.refreshCodeModeDraftFromProject = [this] { refreshCodeModeDraftFromProject(); };
    m_observerHooks.persistProjectPublishState = [this] { persistProjectPublishState(); };
}

void FramboltEditorView::setCodeModeStatus(std::optional<QString> message, bool isError)
{
    m_state.codeMode.codeModeStatusMessage = std::move(message);
    m_state.codeMode.codeModeStatusIsError = isError;
}

void FramboltEditorView::setCodeModeDraft(const QString& text)
{
    ChangeScope scope(*this);
    m_codeModeEditorStore.text = text;
    ++m_state.codeMode.codeModeEditorRevision;
    emit stateChanged();
}

std::expected<QString, QString> FramboltEditorView::encodedCurrentProjectText()
{
    auto bytes = ZelProjectService().encodedData(currentProjectSnapshot(true));
    if (!bytes)
        return std::unexpected(description(bytes.error()));
    return QString::fromUtf8(*bytes);
}

void FramboltEditorView::refreshCodeModeDraftSilently()
{
    if (auto text = encodedCurrentProjectText())
        setCodeModeDraft(*text);
}

void FramboltEditorView::refreshCodeModeDraftFromProject()
{
    ChangeScope scope(*this);
    if (auto text = encodedCurrentProjectText()) {
        setCodeModeDraft(*text);
        setCodeModeStatus(QStringLiteral("Loaded"), false);
    } else {
        setCodeModeStatus(QStringLiteral("Load failed: ") + text.error(), true);
    }
    emit stateChanged();
}

void FramboltEditorView::setCodeModeSearchQuery(const QString& query)
{
    ChangeScope scope(*this);
    m_state.codeMode.codeModeSearchQuery = query;
    emit stateChanged();
}

void FramboltEditorView::setCodeModeReplaceText(const QString& text)
{
    ChangeScope scope(*this);
    m_state.codeMode.codeModeReplaceText = text;
    emit stateChanged();
}

void FramboltEditorView::setCodeModeFieldFocused(CodeModeField field, bool focused)
{
    ChangeScope scope(*this);
    switch (field) {
    case CodeModeField::editor: m_workspace.isCodeEditorFocused = focused; break;
    case CodeModeField::searchField: m_workspace.isCodeModeSearchFieldFocused = focused; break;
    case CodeModeField::replaceField: m_workspace.isCodeModeReplaceFieldFocused = focused; break;
    }
    emit stateChanged();
}

void FramboltEditorView::replaceNextInCodeMode()
{
    ChangeScope scope(*this);
    const CodeModeState& c = m_state.codeMode;
    if (c.codeModeSearchQuery.isEmpty()) {
        setCodeModeStatus(QStringLiteral("Search is empty"), true);
    } else if (auto text = replacingFirstOccurrence(m_codeModeEditorStore.text,
                                                    c.codeModeSearchQuery, c.codeModeReplaceText)) {
        setCodeModeDraft(*text);
        setCodeModeStatus(QStringLiteral("Replaced 1"), false);
    } else {
        setCodeModeStatus(QStringLiteral("No match"), true);
    }
    emit stateChanged();
}

void FramboltEditorView::replaceAllInCodeMode()
{
    ChangeScope scope(*this);
    const CodeModeState& c = m_state.codeMode;
    if (c.codeModeSearchQuery.isEmpty()) {
        setCodeModeStatus(QStringLiteral("Search is empty"), true);
    } else if (auto result = replacingAllOccurrences(
                   m_codeModeEditorStore.text, c.codeModeSearchQuery, c.codeModeReplaceText)) {
        setCodeModeDraft(result->text);
        setCodeModeStatus(QStringLiteral("Replaced %1").arg(result->count), false);
    } else {
        setCodeModeStatus(QStringLiteral("No match"), true);
    }
    emit stateChanged();
}

std::optional<ZelProjectFile> FramboltEditorView::validateCodeModeDraft(bool updateStatus)
{
    ChangeScope scope(*this);
    const auto decoded = [this]() -> std::expected<ZelProjectFile, QString> {
        QStringEncoder encoder(QStringEncoder::Utf8);
        const QByteArray bytes = encoder.encode(m_codeModeEditorStore.text);
        if (encoder.hasError())
            return std::unexpected(description(ZelProjectServiceError::invalidFile));
        auto project = ZelProjectService().decodeProject(bytes);
        if (!project)
            return std::unexpected(description(project.error()));
        if (auto valid = ZelProjectValidator::validate(*project, m_state.currentProjectSourceURL,
                                                       m_state.currentProjectMediaType);
            !valid)
            return std::unexpected(valid.error().description());
        return std::move(*project);
    }();
    if (updateStatus) {
        if (decoded)
            setCodeModeStatus(QStringLiteral("Valid JSON"), false);
        else
            setCodeModeStatus(QStringLiteral("Invalid: ") + decoded.error(), true);
        emit stateChanged();
    }
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

void FramboltEditorView::formatCodeModeDraft()
{
    ChangeScope scope(*this);
    const std::optional<ZelProjectFile> project = validateCodeModeDraft(false);
    if (!project)
        return;
    if (auto bytes = ZelProjectService().encodedData(*project)) {
        setCodeModeDraft(QString::fromUtf8(*bytes));
        setCodeModeStatus(QStringLiteral("Formatted"), false);
    } else {
        setCodeModeStatus(QStringLiteral("Format failed: ") + description(bytes.error()), true);
    }
    emit stateChanged();
}

void FramboltEditorView::applyCodeModeDraft()
{
    ChangeScope scope(*this);
    const std::optional<ZelProjectFile> project = validateCodeModeDraft(true);
    if (!project)
        return;
    if (auto applied = m_versions->applyLoadedProjectSnapshot(*project, true); !applied) {
        setCodeModeStatus(applied.error(), true);
    } else {
        setCodeModeStatus(QStringLiteral("Applied"), false);
    }
    emit stateChanged();
}

void FramboltEditorView::persistProjectPublishState()
{
    ChangeScope scope(*this);
    if (!m_state.panels.isCodeModeWindowPresented)
        refreshCodeModeDraftSilently();
    runSaveChain();
}

EditorBinding<double> FramboltEditorView::mediaGalleryPreviewScrubberBinding()
{
    const auto duration = [this] {
        return m_mediaGalleryPreviewResolvedDuration ? m_mediaGalleryPreviewResolvedDuration()
                                                     : 0.0;
    };
    return {[this, duration] {
                return mediaGalleryPreviewScrubberValue(m_mediaGalleryPreviewTransport, duration());
            },
            [this, duration](double value) {
                ChangeScope scope(*this);
                setMediaGalleryPreviewScrubberValue(m_mediaGalleryPreviewTransport, duration(),
                                                    value);
                emit stateChanged();
            }};
}

void FramboltEditorView::setMediaGalleryPreviewResolvedDuration(std::function<double()> duration)
{
    m_mediaGalleryPreviewResolvedDuration = std::move(duration);
}

EditorBinding<ScreenLayerInspectorTab> FramboltEditorView::selectedScreenInspectorTabBinding()
{
    return {[this] {
                return screenInspectorTabFromRawValue(
                    m_settings.selectedScreenInspectorTabRawValue());
            },
            [this](ScreenLayerInspectorTab tab) {
                ChangeScope scope(*this);
                m_settings.setSelectedScreenInspectorTabRawValue(rawValue(tab));
                emit stateChanged();
            }};
}

} // namespace frambolt
