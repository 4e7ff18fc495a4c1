// The capture and AI preferences' values and rules; their storage is in
// app_preferences_storage.cpp.
#include "app/model/state/app_preferences.h"

#include "cloud/captions/caption_dictionary_resolver.h"
#include "core/main_thread_check.h"

#include <algorithm>

namespace frambolt {

// The order is a contract: the storage code pairs these names by index with its own arrays of m_ai
// fields, so a reordered name would file one key's value under another.
const QStringList& AppPreferences::secretKeyNames()
{
    static const QStringList names = {
        QStringLiteral("geminiAPIKey"), QStringLiteral("openAIAPIKey"),
        QStringLiteral("cleanvoiceAPIKey"), QStringLiteral("youtubeAccessToken"),
        QStringLiteral("xAccessToken")};
    return names;
}

// Only keeps the references and the environment; the values stay at their defaults until
// loadPersistedPreferences() runs. A setter called before that would write those defaults over the
// stored settings.
AppPreferences::AppPreferences(SettingsStore& settings, SettingsStore& legacySettings,
                               SecretStore& secrets, QProcessEnvironment environment,
                               QObject* parent)
    : QObject(parent), m_settings(settings), m_legacySettings(legacySettings), m_secrets(secrets),
      m_environment(std::move(environment))
{
}

// --- AI preference setters ----------------------------------------------------------------

void AppPreferences::aiPreferenceChanged()
{
    // Directly connected listeners run before the write. One that sets another preference here
    // nests a full write of its own, and the outer write then stores the same final values again.
    emit aiPreferencesChanged();
    persistPreferencesIfNeeded();
}

void AppPreferences::setOpenAIAPIKey(const QString& key)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // There is no comparison with the old value: setting the same key again still signals and
    // rewrites.
    m_ai.openAIAPIKey = key;
    aiPreferenceChanged();
}

void AppPreferences::setCaptionDictionary(const QString& dictionary)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_ai.captionDictionary = dictionary;
    aiPreferenceChanged();
}

void AppPreferences::setCaptionGenerationModel(CaptionGenerationModel model)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_ai.captionGenerationModel = model;
    aiPreferenceChanged();
}

void AppPreferences::setCaptionWordsPerSegment(int words)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // 0 becomes 1 and 50 becomes 20, and the clamped number is what listeners see.
    m_ai.captionWordsPerSegment = std::clamp(words, 1, 20);
    aiPreferenceChanged();
}

void AppPreferences::setCleanvoiceNormalizeAudioLevels(bool on)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_ai.cleanvoiceNormalizeAudioLevels = on;
    aiPreferenceChanged();
}

void AppPreferences::setCleanvoiceApplyStudioSound(bool on)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_ai.cleanvoiceApplyStudioSound = on;
    aiPreferenceChanged();
}

void AppPreferences::setCleanvoiceRemoveBackgroundNoise(bool on)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_ai.cleanvoiceRemoveBackgroundNoise = on;
    // Both fields change before the single signal, so no listener sees music kept without noise
    // removal.
    if (!on && m_ai.cleanvoiceKeepMusic)
        m_ai.cleanvoiceKeepMusic = false;
    aiPreferenceChanged();
}

void AppPreferences::setCleanvoiceKeepMusic(bool on)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_ai.cleanvoiceKeepMusic = on;
    // The last switch set wins: asking for music turns removal back on rather than being refused.
    if (on && !m_ai.cleanvoiceRemoveBackgroundNoise)
        m_ai.cleanvoiceRemoveBackgroundNoise = true;
    aiPreferenceChanged();
}

void AppPreferences::setCleanvoiceRemoveLongSilences(bool on)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_ai.cleanvoiceRemoveLongSilences = on;
    aiPreferenceChanged();
}

void AppPreferences::setCleanvoiceRemoveStutters(bool on)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_ai.cleanvoiceRemoveStutters = on;
    aiPreferenceChanged();
}

void AppPreferences::setCleanvoiceRemoveFillerSounds(bool on)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_ai.cleanvoiceRemoveFillerSounds = on;
    aiPreferenceChanged();
}

// --- derived values ----------------------------------------------------------------------

QString AppPreferences::resolvedCaptionGenerationInstructions() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QString prompt = m_ai.captionPrompt.trimmed();
    const QStringList terms = CaptionDictionaryResolver::uniqueTerms(m_ai.captionDictionary);
    // Without terms the trimmed prompt stands alone, and may be empty.
    if (terms.isEmpty())
        return prompt;
    // The heading carries the first bullet and join() adds the others, so the terms Foo and Bar
    // give the lines "- Foo" and "- Bar" below it.
    const QString block =
        QStringLiteral(
            "Use these exact spellings for close phonetic matches in the transcript:\n- ") +
        terms.join(QStringLiteral("\n- "));
    return prompt.isEmpty() ? block : prompt + QStringLiteral("\n\n") + block;
}

// A value of spaces alone counts as missing, in the preference and in the environment alike. A
// preference of " abc " gives "abc", and the variable is not looked at.
std::optional<QString> AppPreferences::resolvedCredential(const QString& preference,
                                                          const char* variable) const
{
    const QString trimmed = preference.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    const QString name = QString::fromLatin1(variable);
    if (m_environment.contains(name)) {
        const QString value = m_environment.value(name).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

std::optional<QString> AppPreferences::resolvedGeminiAPIKey() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return resolvedCredential(m_ai.geminiAPIKey, "FRAMBOLT_GEMINI_API_KEY");
}

std::optional<QString> AppPreferences::resolvedOpenAIAPIKey() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The one variable of the four without the FRAMBOLT_ prefix.
    return resolvedCredential(m_ai.openAIAPIKey, "OPENAI_API_KEY");
}

std::optional<QString> AppPreferences::resolvedYouTubeAccessToken() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return resolvedCredential(m_ai.youtubeAccessToken, "FRAMBOLT_YOUTUBE_ACCESS_TOKEN");
}

std::optional<QString> AppPreferences::resolvedXAccessToken() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return resolvedCredential(m_ai.xAccessToken, "FRAMBOLT_X_ACCESS_TOKEN");
}

CleanvoiceEditOptions AppPreferences::cleanvoiceOptions() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Filled by position from plain bools, so a swapped pair would still compile; keep the order
    // of CleanvoiceEditOptions. Keeping music is also tied to noise removal here, so the result
    // holds that rule without relying on the setters.
    return CleanvoiceEditOptions{
        m_ai.cleanvoiceNormalizeAudioLevels,
        m_ai.cleanvoiceApplyStudioSound,
        m_ai.cleanvoiceRemoveBackgroundNoise,
        m_ai.cleanvoiceKeepMusic && m_ai.cleanvoiceRemoveBackgroundNoise,
        m_ai.cleanvoiceRemoveLongSilences,
        m_ai.cleanvoiceRemoveStutters,
        m_ai.cleanvoiceRemoveFillerSounds,
    };
}

} // namespace frambolt
