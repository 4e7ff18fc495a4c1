// How the preferences are stored: the key table, the loader, the writer, the secrets and the
// mirror into the older "Frambolt" domain.
#include "app/model/state/app_preferences.h"

#include "app/model/state/capture_input_record.h"
#include "core/main_thread_check.h"
#include "project/file_system.h"

#include <QDir>

#include <cmath>
#include <limits>

namespace frambolt {

namespace {

using namespace settings_reading;

QString prefKey(const char* name)
{
    return QStringLiteral("frambolt.pref.") + QLatin1String(name);
}

// Numbers and booleans count as text too, so a value stored with another type can still be parsed:
// a stored number 300 reads as "300". Any other type gives nothing.
std::optional<QString> storedText(const SettingsStore& store, const QString& key)
{
    const QVariant value = store.value(key);
    if (isText(value))
        return value.toString();
    if (isNumber(value) || isBool(value))
        return value.toString();
    return std::nullopt;
}

// Leaves the field as it was when nothing readable is stored or the text names no known value, so
// one bad entry costs only its own setting.
template <typename T>
void loadRaw(const SettingsStore& store, const char* name, T& field)
{
    if (const auto text = storedText(store, prefKey(name)))
        if (const auto parsed = fromRawValue<T>(*text))
            field = *parsed;
}

// No value removes the key instead of storing an empty text, so the loader can tell "none" from an
// empty choice.
void writeOptionalText(SettingsStore& store, const QString& key, const std::optional<QString>& text)
{
    if (text)
        store.setValue(key, *text);
    else
        store.remove(key);
}

// The key of a capture input's stored choice: `pattern` with its stored name for "%1".
QString inputKey(const CaptureInputRecord& input, const char* pattern)
{
    // With the stored name Camera, "selected%1DeviceID" becomes
    // "frambolt.pref.selectedCameraDeviceID".
    return prefKey(pattern).arg(QLatin1String(input.storedName));
}

// Texts of the mirrored subset, in the order they are written. Secrets are not among them.
struct MirroredValue {
    QString key;
    QVariant value;
};

// Both settings files are written from this one list, so an entry added here reaches both. An AI
// setting left out of it is not stored in either, since persistPreferencesIfNeeded() writes no AI
// value itself.
std::vector<MirroredValue> mirroredValues(const AIPreferences& ai)
{
    return {
        {prefKey("captionGenerationModel"), rawValue(ai.captionGenerationModel)},
        {prefKey("captionWordsPerSegment"), ai.captionWordsPerSegment},
        {prefKey("captionDictionary"), ai.captionDictionary},
        {prefKey("cleanvoiceNormalizeAudioLevels"), ai.cleanvoiceNormalizeAudioLevels},
        {prefKey("cleanvoiceApplyStudioSound"), ai.cleanvoiceApplyStudioSound},
        {prefKey("cleanvoiceRemoveBackgroundNoise"), ai.cleanvoiceRemoveBackgroundNoise},
        {prefKey("cleanvoiceKeepMusic"), ai.cleanvoiceKeepMusic},
        {prefKey("cleanvoiceRemoveLongSilences"), ai.cleanvoiceRemoveLongSilences},
        {prefKey("cleanvoiceRemoveStutters"), ai.cleanvoiceRemoveStutters},
        {prefKey("cleanvoiceRemoveFillerSounds"), ai.cleanvoiceRemoveFillerSounds},
    };
}

} // namespace

// --- readers ---------------------------------------------------------------------------

std::optional<QString> AppPreferences::legacySettingsString(const QString& key) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QVariant value = m_legacySettings.value(key);
    if (isText(value))
        return value.toString();
    return std::nullopt;
}

// The first store holding a number decides, the current one before the older one; a text in the
// first moves on to the second. The fraction is cut, so 5.9 gives 5.
std::optional<qint64> AppPreferences::persistedInteger(const QString& key) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (const SettingsStore* store : {&m_settings, &m_legacySettings}) {
        const QVariant value = store->value(key);
        if (isNumber(value)) {
            const double number = value.toDouble();
            // Infinity or NaN ends the search without trying the older store; casting either to an
            // integer would be undefined.
            if (!std::isfinite(number))
                return std::nullopt;
            // qint64 ends near 9.22e18, so the bound keeps the cast in range: 1e19 gives
            // 9000000000000000000.
            return static_cast<qint64>(std::clamp(number, -9.0e18, 9.0e18));
        }
    }
    return std::nullopt;
}

std::optional<bool> AppPreferences::persistedBool(const QString& key) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A key present in the current store settles the answer, whatever its type; the older store is
    // asked only when the key is absent. There a boolean or a number counts (0 is off, 2 is on),
    // while a text gives none and the loader keeps its default.
    if (m_settings.contains(key))
        return boolReading(m_settings.value(key));
    const QVariant legacy = m_legacySettings.value(key);
    if (isBool(legacy))
        return legacy.toBool();
    if (isNumber(legacy))
        return legacy.toDouble() != 0.0;
    return std::nullopt;
}

// --- secrets ---------------------------------------------------------------------------

std::optional<QString> AppPreferences::migrateClearSecret(const QString& name)
{
    const QString key = QStringLiteral("frambolt.pref.") + name;
    std::optional<QString> found;
    for (SettingsStore* store : {&m_settings, &m_legacySettings}) {
        const QVariant value = store->value(key);
        // The first non-empty text wins, the current store before the older one.
        if (!found && isText(value) && !value.toString().isEmpty())
            found = value.toString();
        // Removed from both stores even when the value is not used, so a leftover in the older
        // store goes too.
        store->remove(key);
    }
    return found;
}

// Skips the secret store when it is known to hold this value already, since each saved preference
// change comes through here. An unknown name is not assumed empty: an empty value then calls
// remove(), and after success the recorded empty text makes later calls return early.
void AppPreferences::writeSecretIfChanged(const QString& name, const QString& value)
{
    const auto known = m_storedSecrets.find(name);
    if (known != m_storedSecrets.end() && known->second == value)
        return;
    const bool ok = value.isEmpty() ? m_secrets.remove(name) : m_secrets.write(name, value);
    // Recorded only after success, so a failed write is tried again at the next save.
    if (ok)
        m_storedSecrets[name] = value;
}

// --- writer ----------------------------------------------------------------------------

void AppPreferences::persistPreferencesIfNeeded()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The loader's setters come through here. Setting the caption words, for example, happens
    // before the stored clean-up switches are read, and a write then would replace those with
    // defaults.
    if (m_isRestoringPreferences)
        return;
    SettingsStore& store = m_settings;
    const CapturePreferences& c = m_capture;
    store.setValue(prefKey("captureMode"), rawValue(c.captureMode));
    store.setValue(prefKey("captureOutputKind"), rawValue(c.captureOutputKind));
    store.setValue(prefKey("ratioPreset"), rawValue(c.ratioPreset));
    store.setValue(prefKey("imageFormat"), rawValue(c.imageFormat));
    store.setValue(prefKey("captureQuality"), rawValue(c.captureQuality));
    store.setValue(prefKey("videoFormat"), rawValue(c.videoFormat));
    store.setValue(prefKey("frameRate"), rawValue(c.frameRate));
    store.setValue(prefKey("recordingResolution"), rawValue(c.recordingResolution));
    store.setValue(prefKey("recordingQuality"), rawValue(c.recordingQuality));
    store.setValue(prefKey("recordingCursorStyle"), rawValue(c.recordingCursorStyle));
    store.setValue(prefKey("recordingCursorSize"), c.recordingCursorSize.rawValue());
    // Kept as a local path, which the loader turns back into a URL with QUrl::fromLocalFile().
    if (c.recordingCursorCustomImageURL)
        store.setValue(
            prefKey("recordingCursorCustomImagePath"),
            FileSystem::standardizedFileURL(*c.recordingCursorCustomImageURL).toLocalFile());
    else
        store.remove(prefKey("recordingCursorCustomImagePath"));
    store.setValue(prefKey("optimizeVideoAfterRecording"), c.optimizeVideoAfterRecording);
    store.setValue(prefKey("autoGenerateCaptionsAfterRecording"),
                   c.autoGenerateCaptionsAfterRecording);
    store.setValue(prefKey("autoCleanMicAudioAfterRecording"), c.autoCleanMicAudioAfterRecording);
    store.setValue(prefKey("autoOpenCapturePreview"), c.autoOpenCapturePreview);
    // The records tie each input's key name to its three members, so one loop per kind covers them
    // all; the key patterns must match the ones the loader uses.
    const auto inputs = captureInputRecords();
    for (const CaptureInputRecord& input : inputs)
        store.setValue(inputKey(input, "include%1"), c.*input.isOn);
    for (const CaptureInputRecord& input : inputs)
        writeOptionalText(store, inputKey(input, "selected%1DeviceID"), c.*input.deviceID);
    for (const CaptureInputRecord& input : inputs)
        store.setValue(inputKey(input, "selected%1DisplayName"), c.*input.displayName);
    store.setValue(prefKey("hideDesktopIcons"), c.hideDesktopIcons);
    store.setValue(prefKey("overlayBarOffsetX"), c.overlayBarOffsetX);
    store.setValue(prefKey("overlayBarOffsetY"), c.overlayBarOffsetY);
    store.setValue(prefKey("overlayCameraOffsetX"), c.overlayCameraOffsetX);
    store.setValue(prefKey("overlayCameraOffsetY"), c.overlayCameraOffsetY);
    // Writes the AI settings and secrets too, and syncs m_settings. selectedWindowID is set after
    // it, which is why sync() is called again at the end.
    synchronizeCaptionGenerationPreferencesAcrossDomains();
    if (c.selectedWindowID)
        store.setValue(prefKey("selectedWindowID"), static_cast<qlonglong>(*c.selectedWindowID));
    else
        store.remove(prefKey("selectedWindowID"));
    store.sync();
}

void AppPreferences::synchronizeCaptionGenerationPreferencesAcrossDomains()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::vector<MirroredValue> values = mirroredValues(m_ai);
    for (const MirroredValue& entry : values)
        m_settings.setValue(entry.key, entry.value);
    for (const MirroredValue& entry : values)
        m_legacySettings.setValue(entry.key, entry.value);
    const QString secrets[] = {m_ai.geminiAPIKey, m_ai.openAIAPIKey, m_ai.cleanvoiceAPIKey,
                               m_ai.youtubeAccessToken, m_ai.xAccessToken};
    for (qsizetype i = 0; i < secretKeyNames().size(); ++i)
        writeSecretIfChanged(secretKeyNames()[i], secrets[i]);
    m_settings.sync();
    m_legacySettings.sync();
}

// --- loader ----------------------------------------------------------------------------

void AppPreferences::loadPersistedPreferences()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Holds off saving until the end. Signals are not held back, so the setters used below send
    // aiPreferencesChanged while fields are still being read.
    m_isRestoringPreferences = true;
    const SettingsStore& store = m_settings;
    CapturePreferences& c = m_capture;

    loadRaw(store, "captureMode", c.captureMode);
    loadRaw(store, "captureOutputKind", c.captureOutputKind);
    if (const auto text = storedText(store, prefKey("ratioPreset")))
        if (const auto preset = aspectRatioPresetFromRawValue(*text))
            c.ratioPreset = *preset;
    // Nothing here reads or writes a timer setting; a value under this key is deleted at load.
    m_settings.remove(prefKey("timer"));
    loadRaw(store, "imageFormat", c.imageFormat);
    loadRaw(store, "captureQuality", c.captureQuality);
    loadRaw(store, "videoFormat", c.videoFormat);
    if (const QVariant rate = store.value(prefKey("frameRate")); isNumber(rate)) {
        const double number = rate.toDouble();
        if (std::isfinite(number))
            if (const auto parsed =
                    recordingFrameRateFromRawValue(static_cast<std::int64_t>(number)))
                c.frameRate = *parsed;
    }
    loadRaw(store, "recordingResolution", c.recordingResolution);
    loadRaw(store, "recordingQuality", c.recordingQuality);
    if (const auto style = resolvedCursorStyle(storedText(store, prefKey("recordingCursorStyle"))))
        c.recordingCursorStyle = *style;
    if (const auto text = storedText(store, prefKey("recordingCursorSize")))
        if (const auto size = RecordingCursorSize::fromRawValue(*text))
            c.recordingCursorSize = *size;
    if (const auto path = storedText(store, prefKey("recordingCursorCustomImagePath"));
        path && !path->isEmpty())
        c.recordingCursorCustomImageURL =
            FileSystem::resolveFramboltMediaURL(QUrl::fromLocalFile(*path));

    // boolReading() has no "missing" answer, so the key is checked first; otherwise a default of
    // true, such as autoOpenCapturePreview, could be lost.
    const auto loadBool = [&](const char* name, bool& field) {
        if (store.contains(prefKey(name)))
            field = boolReading(store.value(prefKey(name)));
    };
    loadBool("optimizeVideoAfterRecording", c.optimizeVideoAfterRecording);
    loadBool("autoGenerateCaptionsAfterRecording", c.autoGenerateCaptionsAfterRecording);
    loadBool("autoCleanMicAudioAfterRecording", c.autoCleanMicAudioAfterRecording);
    loadBool("autoOpenCapturePreview", c.autoOpenCapturePreview);
    for (const CaptureInputRecord& input : captureInputRecords()) {
        if (const QString isOn = inputKey(input, "include%1"); store.contains(isOn))
            c.*input.isOn = boolReading(store.value(isOn));
        // Unlike the switch above, these two are overwritten even when nothing is stored: the id
        // becomes none and the name empty.
        c.*input.deviceID = storedText(store, inputKey(input, "selected%1DeviceID"));
        c.*input.displayName =
            storedText(store, inputKey(input, "selected%1DisplayName")).value_or(QString());
    }
    loadBool("hideDesktopIcons", c.hideDesktopIcons);
    if (const QVariant id = store.value(prefKey("selectedWindowID")); isNumber(id)) {
        const double number = id.toDouble();
        // The range test precedes the cast: -1 and 4294967296 are ignored, 42 is taken.
        if (std::isfinite(number) && number >= 0 &&
            number <= std::numeric_limits<std::uint32_t>::max())
            c.selectedWindowID = static_cast<std::uint32_t>(number);
    }
    const auto loadDouble = [&](const char* name, double& field) {
        if (store.contains(prefKey(name)))
            field = doubleReading(store.value(prefKey(name)));
    };
    loadDouble("overlayBarOffsetX", c.overlayBarOffsetX);
    loadDouble("overlayBarOffsetY", c.overlayBarOffsetY);
    loadDouble("overlayCameraOffsetX", c.overlayCameraOffsetX);
    loadDouble("overlayCameraOffsetY", c.overlayCameraOffsetY);

    // Secrets: the secret store first; a clear value left in a settings file moves there once.
    QString* secretFields[] = {&m_ai.geminiAPIKey, &m_ai.openAIAPIKey, &m_ai.cleanvoiceAPIKey,
                               &m_ai.youtubeAccessToken, &m_ai.xAccessToken};
    for (qsizetype i = 0; i < secretKeyNames().size(); ++i) {
        const QString& name = secretKeyNames()[i];
        // Runs even when the secret store has a value, because it also deletes the clear copies.
        const std::optional<QString> clear = migrateClearSecret(name);
        std::optional<QString> stored = m_secrets.read(name);
        // Only what the secret store itself returned is recorded. A clear value taken over below
        // has no record, so the next save sees a change and writes it there.
        if (stored)
            m_storedSecrets[name] = *stored;
        if (!stored && clear)
            stored = clear;
        *secretFields[i] = stored.value_or(QString());
    }
    const auto text = [&](const char* name) {
        // The older store is asked only when the current one holds no text under the key.
        if (const QVariant value = store.value(prefKey(name)); isText(value))
            return value.toString();
        return legacySettingsString(prefKey(name)).value_or(QString());
    };
    m_ai.captionDictionary = text("captionDictionary");
    m_ai.captionGenerationModel = CaptionGenerationModel::whisper;
    // Clamped while still 64-bit: 4294967301 cast to int first would come out as 5, whereas this
    // gives 20.
    if (const auto words = persistedInteger(prefKey("captionWordsPerSegment")))
        setCaptionWordsPerSegment(static_cast<int>(std::clamp<qint64>(*words, 1, 20)));
    // Goes through the setters so that their linked rules apply to stored values too.
    const auto loadSwitch = [&](const char* name, void (AppPreferences::*setter)(bool)) {
        if (const auto on = persistedBool(prefKey(name)))
            (this->*setter)(*on);
    };
    loadSwitch("cleanvoiceNormalizeAudioLevels",
               &AppPreferences::setCleanvoiceNormalizeAudioLevels);
    loadSwitch("cleanvoiceApplyStudioSound", &AppPreferences::setCleanvoiceApplyStudioSound);
    // Must come before keeping music. With removal stored off and music on, this order ends with
    // both on; the reverse order would end with both off.
    loadSwitch("cleanvoiceRemoveBackgroundNoise",
               &AppPreferences::setCleanvoiceRemoveBackgroundNoise);
    loadSwitch("cleanvoiceKeepMusic", &AppPreferences::setCleanvoiceKeepMusic);
    loadSwitch("cleanvoiceRemoveLongSilences", &AppPreferences::setCleanvoiceRemoveLongSilences);
    loadSwitch("cleanvoiceRemoveStutters", &AppPreferences::setCleanvoiceRemoveStutters);
    loadSwitch("cleanvoiceRemoveFillerSounds", &AppPreferences::setCleanvoiceRemoveFillerSounds);

    // Cleared before the signals, so a preference set by a listener is saved.
    m_isRestoringPreferences = false;
    emit capturePreferencesChanged();
    // Also covers the secrets and the dictionary, which were assigned without a setter.
    emit aiPreferencesChanged();
}

} // namespace frambolt
