/*
 * Connects audio clean-up to the application and then completes the caption card's hooks. hooks
 * builds the clean-up set: log, AI access, usage, the stored switches and the call into
 * m_cleanvoice. connect installs that set, then reads the caption hooks back, adds to them and
 * installs them again, so it has to run after the caption hooks are in place. A change in the
 * preferences, from whichever window, makes the editor announce a new state.
 */
#include "app/windows/editor/editor_cleanup_services.h"

#include "app/model/account/ai_usage_recording.h"
#include "app/model/log/app_log.h"
#include "app/model/state/app_preferences.h"
#include "cloud/captions/caption_generation_model.h"
#include "core/main_thread_check.h"
#include "editor/shell/frambolt_editor_view.h"
#include "media/media_probe.h"
#include "editor/audio/audio_cleanup_controller.h"
#include "editor/captions/caption_generation_controller.h"

#include <QPointer>

namespace frambolt {

namespace {

AudioDurationProbe cleanupDurationProbe()
{
    return [](const QString& path) -> std::optional<double> {
        auto info = MediaProbe::probe(path);
        return info ? std::optional(info->durationSeconds) : std::nullopt;
    };
}

// Each switch that differs goes through its own setter, which keeps "Keep music" paired with
// "Remove background noise" and stores the change.
void storeCleanvoiceOptions(AppPreferences& preferences, const CleanvoiceEditOptions& next)
{
    // Read once, before a setter runs, so the comparisons are against the options as they stood on
    // entry. If only removeStutters differs, one setter is called and the other six switches are
    // left alone.
    const CleanvoiceEditOptions now = preferences.cleanvoiceOptions();
    if (now.normalizeAudioLevels != next.normalizeAudioLevels)
        preferences.setCleanvoiceNormalizeAudioLevels(next.normalizeAudioLevels);
    if (now.applyStudioSound != next.applyStudioSound)
        preferences.setCleanvoiceApplyStudioSound(next.applyStudioSound);
    if (now.removeBackgroundNoise != next.removeBackgroundNoise)
        preferences.setCleanvoiceRemoveBackgroundNoise(next.removeBackgroundNoise);
    if (now.keepMusic != next.keepMusic)
        preferences.setCleanvoiceKeepMusic(next.keepMusic);
    if (now.removeLongSilences != next.removeLongSilences)
        preferences.setCleanvoiceRemoveLongSilences(next.removeLongSilences);
    if (now.removeStutters != next.removeStutters)
        preferences.setCleanvoiceRemoveStutters(next.removeStutters);
    if (now.removeFillerSounds != next.removeFillerSounds)
        preferences.setCleanvoiceRemoveFillerSounds(next.removeFillerSounds);
}

} // namespace

// The declaration order in the class matters here: m_backend is handed m_http and m_ai, and
// m_cleanvoice is handed m_backend, so each must be initialized before the one that takes it.
EditorCleanupServices::EditorCleanupServices(const EditorAccountParts* account, AIAccess ai,
                                             QObject* parent)
    : QObject(parent), m_account(account ? std::optional(*account) : std::nullopt),
      m_ai(std::move(ai)), m_backend(m_http, m_ai, this),
      m_cleanvoice(m_backend, cleanupDurationProbe(), this)
{
}

AudioCleanupHooks EditorCleanupServices::hooks()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    AudioCleanupHooks hooks;
    if (!m_account)
        return hooks; // signed out and not configured: runs say so and send nothing
    // The lambdas below copy this struct of references, so they use the application's parts
    // without going through this object.
    const EditorAccountParts account = *m_account;
    hooks.appendLog = [account](const QString& line) { account.log.appendLog(line); };
    hooks.ai = m_ai;
    hooks.recordAudioCleanupUsage = [account](std::int64_t tokens) {
        account.usage.recordAudioCleanupUsage(tokens);
    };
    hooks.cleanvoiceOptions = [account] { return account.preferences.cleanvoiceOptions(); };
    hooks.setCleanvoiceOptions = [account](const CleanvoiceEditOptions& options) {
        storeCleanvoiceOptions(account.preferences, options);
    };
    // The clean-up client is a member of this object, so the hook looks whether the object is
    // still there before using it.
    QPointer<EditorCleanupServices> self(this);
    hooks.cleanAudio = [self](AudioCleanupRequest request, auto done) {
        if (self)
            self->m_cleanvoice.cleanAudio(request, std::move(done));
    };
    return hooks;
}

void EditorCleanupServices::connect(FramboltEditorView& editor)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    editor.controllers().audioCleanup().setHooks(hooks());
    // Starting from the hooks already installed keeps the transcription, log and usage entries.
    // setHooks takes a whole set, so installing a fresh one here would lose them, and installing
    // the caption hooks after this would lose the additions below.
    CaptionGenerationHooks captions = editor.controllers().captionGeneration().hooks();
    QPointer<FramboltEditorView> view(&editor);
    captions.enqueueAutoAudioCleanupRequests = [view](const std::vector<QUuid>& ids) {
        // With the editor gone this answers false and queues nothing.
        return view && view->controllers().audioCleanup().enqueueAutoAudioCleanupRequests(ids);
    };
    // Without an account the caption card gets no settings hooks and follows no preference
    // changes, but the automatic clean-up hook above is still installed. The lambdas hold a plain
    // pointer, which works because the preferences outlive every editor window.
    if (m_account) {
        AppPreferences* preferences = &m_account->preferences;
        captions.setCaptionDictionary = [preferences](const QString& text) {
            preferences->setCaptionDictionary(text);
        };
        captions.setCaptionWordsPerSegment = [preferences](int words) {
            preferences->setCaptionWordsPerSegment(words);
        };
        captions.captionGenerationModelName = [preferences] {
            return displayName(preferences->aiPreferences().captionGenerationModel);
        };
        // A switch or a caption setting changed in any window shows in this one's panes.
        QObject::connect(preferences, &AppPreferences::aiPreferencesChanged, &editor, [view] {
            // The preferences live on after the window closes, so the connection has the editor as
            // its context and the pointer is checked as well.
            if (view)
                view->announceStateChanged();
        });
    }
    editor.controllers().captionGeneration().setHooks(std::move(captions));
}

} // namespace frambolt
