#include "app/windows/editor/editor_caption_services.h"

#include "app/model/app_model.h"
#include "app/model/ai_usage_recording.h"
#include "app/model/log/app_log.h"
#include "app/model/app_preferences.h"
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
        return info ? std::optional(info->durationSeconds) : std::nullopt;
    };
}

} // namespace

EditorCaptionServices::EditorCaptionServices(const AppModel* model, AIAccess ai, QObject* parent)
    : QObject(parent), m_model(model), m_ai(std::move(ai)), m_backend(m_http, m_ai, this),
      m_transcription(m_backend, mediaDurationProbe(), this)
{
}

CaptionGenerationHooks EditorCaptionServices::hooks()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    CaptionGenerationHooks hooks;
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
    hooks.ai = m_ai;
    hooks.recordTranscriptionUsage = [model](std::int64_t tokens) {
        model->aiUsageRecording().recordTranscriptionUsage(tokens);
    };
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
