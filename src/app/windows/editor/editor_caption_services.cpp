/*
 * Supplies caption runs with their settings, usage recording, log and transcription call as one
 * set of hooks. The settings hooks read the preferences when they are called, so a change applies
 * from the next call on. Transcription goes through a chain of members, each built on the ones
 * before it.
 */
#include "app/windows/editor/editor_caption_services.h"

#include "app/model/account/ai_usage_recording.h"
#include "app/model/log/app_log.h"
#include "app/model/state/app_preferences.h"
#include "core/main_thread_check.h"
#include "editor/shell/frambolt_editor_view.h"
#include "media/media_probe.h"
#include "editor/captions/caption_generation_controller.h"

#include <QPointer>

namespace frambolt {

namespace {

AudioDurationProbe mediaDurationProbe()
{
    return [](const QString& path) -> std::optional<double> {
        auto info = MediaProbe::probe(path);
        // A file that cannot be probed gives no duration at all, which the caller can tell from a
        // length of zero.
        return info ? std::optional(info->durationSeconds) : std::nullopt;
    };
}

} // namespace

// Members are initialized in the order the class declares them, so m_http and m_ai must stay
// declared ahead of m_backend, and m_backend ahead of m_transcription, because each is handed to
// the next.
EditorCaptionServices::EditorCaptionServices(const EditorAccountParts* account, AIAccess ai,
                                             QObject* parent)
    : QObject(parent), m_account(account ? std::optional(*account) : std::nullopt),
      m_ai(std::move(ai)), m_backend(m_http, m_ai, this),
      m_transcription(m_backend, mediaDurationProbe(), this)
{
}

CaptionGenerationHooks EditorCaptionServices::hooks()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    CaptionGenerationHooks hooks;
    if (!m_account)
        return hooks; // signed out and not configured: runs say so and send nothing
    const EditorAccountParts account = *m_account;
    hooks.appendLog = [account](const QString& line) { account.log.appendLog(line); };
    hooks.captionWordsPerSegment = [account] {
        return account.preferences.aiPreferences().captionWordsPerSegment;
    };
    hooks.captionDictionary = [account] {
        return account.preferences.aiPreferences().captionDictionary;
    };
    hooks.captionGenerationInstructions = [account] {
        return account.preferences.resolvedCaptionGenerationInstructions();
    };
    hooks.ai = m_ai;
    hooks.recordTranscriptionUsage = [account](std::int64_t tokens) {
        account.usage.recordTranscriptionUsage(tokens);
    };
    // m_transcription is a member and ends with this object, so the hook checks the pointer before
    // reaching into it.
    QPointer<EditorCaptionServices> self(this);
    hooks.transcribe = [self](CaptionTranscriptionRequest request, auto done) {
        if (self)
            self->m_transcription.generateCaptions(request, std::move(done));
    };
    return hooks;
}

void EditorCaptionServices::connect(FramboltEditorView& editor)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    editor.controllers().captionGeneration().setHooks(hooks());
}

} // namespace frambolt
