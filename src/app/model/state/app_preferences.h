#pragma once

#include "app/model/state/app_model_state.h"
#include "platform/settings_store.h"
#include "cloud/ai/cleanvoice_edit_options.h"
#include "platform/secret_store.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace frambolt {

// The stored capture and AI preferences: their values, their rules, and how they are read
// from and written to the settings files. The five provider keys and tokens are secrets and
// go to the secret store only; a clear value found in either settings file is moved there
// once and deleted from the file. The selected caption settings are mirrored into the older
// "Frambolt" domain.
//
// Thread contract: main thread only. The stores outlive this object.
class AppPreferences : public QObject {
    Q_OBJECT
public:
    AppPreferences(SettingsStore& settings, SettingsStore& legacySettings, SecretStore& secrets,
                   QProcessEnvironment environment, QObject* parent = nullptr);

    // The secret-store item names of the five provider keys and tokens.
    static const QStringList& secretKeyNames();

    const CapturePreferences& capturePreferences() const { return m_capture; }
    const AIPreferences& aiPreferences() const { return m_ai; }

    // Sets one stored capture preference and rewrites the stored preferences.
    template <typename T>
    void setCapturePreference(T CapturePreferences::*field, T value)
    {
        m_capture.*field = std::move(value);
        emit capturePreferencesChanged();
        persistPreferencesIfNeeded();
    }

    // Sets several stored capture preferences that belong together (a device and its switch):
    // one change and one rewrite, so neither a listener nor the stored file sees half of them.
    template <typename Change>
    void changeCapturePreferences(Change&& change)
    {
        change(m_capture);
        emit capturePreferencesChanged();
        persistPreferencesIfNeeded();
    }

    // --- AI preferences ---------------------------------------------------------------
    void setOpenAIAPIKey(const QString& key);
    void setCaptionDictionary(const QString& dictionary);
    void setCaptionGenerationModel(CaptionGenerationModel model);
    // Clamped to 1…20 before it is stored.
    void setCaptionWordsPerSegment(int words);
    void setCleanvoiceNormalizeAudioLevels(bool on);
    void setCleanvoiceApplyStudioSound(bool on);
    // Switching it off also switches keeping music off.
    void setCleanvoiceRemoveBackgroundNoise(bool on);
    // Switching it on also switches background-noise removal on.
    void setCleanvoiceKeepMusic(bool on);
    void setCleanvoiceRemoveLongSilences(bool on);
    void setCleanvoiceRemoveStutters(bool on);
    void setCleanvoiceRemoveFillerSounds(bool on);

    // --- values derived from the preferences -------------------------------------------
    QString resolvedCaptionGenerationInstructions() const;
    // The stored key or token, else the environment variable; none when both are blank.
    std::optional<QString> resolvedGeminiAPIKey() const;
    std::optional<QString> resolvedOpenAIAPIKey() const;
    std::optional<QString> resolvedYouTubeAccessToken() const;
    std::optional<QString> resolvedXAccessToken() const;
    CleanvoiceEditOptions cleanvoiceOptions() const;

    // --- storage -----------------------------------------------------------------------
    void persistPreferencesIfNeeded();
    void loadPersistedPreferences();
    void synchronizeCaptionGenerationPreferencesAcrossDomains();
    std::optional<QString> legacySettingsString(const QString& key) const;
    std::optional<qint64> persistedInteger(const QString& key) const;
    std::optional<bool> persistedBool(const QString& key) const;
    bool isRestoringPreferences() const { return m_isRestoringPreferences; }

signals:
    void capturePreferencesChanged();
    void aiPreferencesChanged();

private:
    void aiPreferenceChanged();
    void writeSecretIfChanged(const QString& name, const QString& value);
    std::optional<QString> migrateClearSecret(const QString& name);
    std::optional<QString> resolvedCredential(const QString& preference,
                                              const char* variable) const;

    SettingsStore& m_settings;
    SettingsStore& m_legacySettings;
    SecretStore& m_secrets;
    // The process environment the credential fallbacks read.
    QProcessEnvironment m_environment;
    // What the secret store holds for each key, so unchanged secrets are not rewritten.
    std::map<QString, QString> m_storedSecrets;
    CapturePreferences m_capture;
    AIPreferences m_ai;
    bool m_isRestoringPreferences = false;
};

} // namespace frambolt
