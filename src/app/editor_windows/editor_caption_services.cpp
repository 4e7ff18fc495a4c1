/*
 * Supplies the editor's caption generation with preferences, account state, usage recording and a
 * way to transcribe. Connecting an editor sets these as callbacks on its caption controller; the
 * account questions are answered by functions taken from the shared AI access object. A
 * transcription run obtains the caller's ID token first and then passes the request to the
 * transcription client.
 */
#include "app/editor_windows/editor_caption_services.h"

#include "app/app_model.h"
#include "app/model/ai_access_port.h"
#include "app/model/ai_usage_recording.h"
#include "app/model/app_log.h"
#include "app/model/app_preferences.h"
#include "editor/frambolt_editor_view.h"
#include "media/media_probe.h"
#include "editor/captions/caption_generation_controller.h"

#include <QPointer>

namespace frambolt {

namespace {

// Turns a probe result into a plain length in seconds for the transcription client; a file that
// can't be probed gives nullopt instead of an error.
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
    // Captured as a raw pointer by the callbacks below, so it has to stay valid as long as the
    // hooks are in use.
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
    // Only a source of functions: they are copied into the hooks, so the object itself may end
    // with this method.
    const AIAccess access = makeAIAccess(*model);
    hooks.authenticatedUserID = access.authenticatedUserID;
    hooks.functionsBaseURL = access.functionsBaseURL;
    hooks.canUseFramboltAIBackend = access.canUseFramboltAIBackend;
    hooks.isAITokenLimitReached = access.isAITokenLimitReached;
    hooks.refreshAIUsageSummary = access.refreshAIUsageSummary;
    hooks.recordTranscriptionUsage = [model](std::int64_t tokens) {
        model->aiUsageRecording().recordTranscriptionUsage(tokens);
    };
    // Goes through this object, not just the model, so the object must still exist when a run
    // starts.
    hooks.transcribe = [this](CaptionTranscriptionRequest request, auto done) {
        transcribe(std::move(request), std::move(done));
    };
    return hooks;
}

// Dereferences the model without a check; hooks() installs the way in only when a model is set.
void EditorCaptionServices::transcribe(CaptionTranscriptionRequest request,
                                       AICallback<GeminiCaptionTranscript> done)
{
    QPointer<EditorCaptionServices> self(this);
    // The token may arrive after this object is gone, hence the liveness test passed ahead of the
    // send step. The send step uses self without a test of its own and relies on that one.
    sendWithCallerIDToken(
        makeAIAccess(*m_model), std::move(request), [self] { return !self.isNull(); },
        [self, done = std::move(done)](CaptionTranscriptionRequest r) mutable {
            // Moving done out is why the lambda is mutable, and it means the step can run only
            // once per request.
            self->m_transcription.generateCaptions(r, std::move(done));
        });
}

void EditorCaptionServices::connect(FramboltEditorView& editor)
{
    editor.controllers().captionGeneration().setHooks(hooks());
}

} // namespace frambolt
