/*
 * Connects the editor's caption generation to the application's account, preferences, usage
 * recording and log. The controller receives a set of callbacks that read the model when they are
 * called, so changed preferences or a new sign-in count without connecting again. A transcription
 * run first asks the account service for an ID token and then goes to the transcription client.
 */
#include "app/editor_caption_services.h"

#include "app/app_model.h"
#include "app/cloud_auth_state_source.h"
#include "app/model/account_session.h"
#include "app/model/ai_usage_recording.h"
#include "app/model/app_log.h"
#include "app/model/app_preferences.h"
#include "editor/frambolt_editor_view.h"
#include "media/media_probe.h"
#include "editor/captions/caption_generation_controller.h"

#include <QPointer>

namespace frambolt {

namespace {

// Lets the transcription client learn a media file's length in seconds. A failed probe becomes
// nullopt, and its error is dropped.
AudioDurationProbe mediaDurationProbe()
{
    return [](const QString& path) -> std::optional<double> {
        auto info = MediaProbe::probe(path);
        return info ? std::optional(info->durationSeconds) : std::nullopt;
    };
}

} // namespace

EditorCaptionServices::EditorCaptionServices(const AppModel* model, QObject* parent)
    : QObject(parent), m_model(model), m_transcription(m_http, mediaDurationProbe(), this)
{
}

CaptionGenerationHooks EditorCaptionServices::hooks()
{
    CaptionGenerationHooks hooks;
    // The callbacks below copy this raw pointer, so the model must outlive whoever holds the
    // hooks.
    const AppModel* model = m_model;
    if (!model)
        return hooks; // signed out and not configured: runs say so and send nothing
    hooks.appendLog = [model](const QString& line) { model->appLog().appendLog(line); };
    hooks.captionWordsPerSegment = [model] {
        return model->preferences().aiPreferences().captionWordsPerSegment;
    };
    hooks.captionDictionary = [model] {
        return model->preferences().aiPreferences().captionDictionary;
    };
    hooks.captionGenerationInstructions = [model] {
        return model->preferences().resolvedCaptionGenerationInstructions();
    };
    hooks.authenticatedUserID = [model]() -> std::optional<QString> {
        const auto& user = model->accountSession().authenticatedUser();
        return user ? std::optional(user->uid) : std::nullopt;
    };
    hooks.functionsBaseURL = [model] {
        return model->accountSession().resolvedFirebaseFunctionsBaseURL();
    };
    hooks.canUseFramboltAIBackend = [model] {
        return model->accountSession().canUseFramboltAIBackend();
    };
    hooks.isAITokenLimitReached = [model] {
        return model->accountSession().isAITokenLimitReached();
    };
    hooks.refreshAIUsageSummary = [model](auto done) {
        model->aiUsageRecording().refreshAIUsageSummaryFromServer(
            [done](const FramboltAIUsageSummary& summary) {
                // Reduces the summary to two numbers whose order matters: tokens used first, then
                // the limit.
                done(summary.totalTokensUsed, summary.tokenLimit);
            });
    };
    hooks.recordTranscriptionUsage = [model](std::int64_t tokens) {
        model->aiUsageRecording().recordTranscriptionUsage(tokens);
    };
    // Unlike the other callbacks, this one captures the object itself, which must therefore live
    // as long as the hook can be called.
    hooks.transcribe = [this](CaptionTranscriptionRequest request, auto done) {
        transcribe(std::move(request), std::move(done));
    };
    return hooks;
}

// Needs a model: hooks() sets the callback that leads here only when there is one.
void EditorCaptionServices::transcribe(CaptionTranscriptionRequest request,
                                       AICallback<GeminiCaptionTranscript> done)
{
    auto* source = dynamic_cast<CloudAuthStateSource*>(m_model->services().authService.get());
    if (!source) {
        // No account service that holds tokens: the client answers that sign-in is needed.
        m_transcription.generateCaptions(request, std::move(done));
        return;
    }
    QPointer<EditorCaptionServices> self(this);
    // The object may be gone by the time the token arrives; the run then ends without calling
    // done. The lambda is mutable because it writes the token into its own copy of the request and
    // moves done out, so it can serve one answer only.
    source->authService().currentIDToken(
        [self, request, done = std::move(done)](auto token) mutable {
            if (!self)
                return;
            // Without a token the request still goes to the client, with its idToken as the caller
            // left it, so that done gets its answer from there.
            if (token)
                request.caller.idToken = *token;
            self->m_transcription.generateCaptions(request, std::move(done));
        });
}

void EditorCaptionServices::connect(FramboltEditorView& editor)
{
    editor.captionGeneration().setHooks(hooks());
}

} // namespace frambolt
