/*
 * Checks how an AppModel loads, repairs and writes back capture and AI preferences kept in a
 * standard settings file, a legacy settings file and a secret store. store() puts raw values on
 * disk, start() builds a model that loads them, and the tests compare the model's state, its
 * settings stores or the raw bytes of the files. Because loading happens as the model is built,
 * store() has to come before start(). The fixture holds the secret store and shares it with each
 * model it starts, so secrets survive a restart in memory while settings survive through the files
 * of the temporary home.
 */
#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"

#include "support/temp_home.h"

#include <QFile>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::modelOptions;

// A file that is missing or cannot be opened gives an empty array, so a check that some text is
// absent also holds when there is no file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sorted, so the result can be compared with a plain list written in alphabetical order. Keys
// outside the preference prefix, such as permission flags, are left out.
QStringList prefKeys(const SettingsStore& store)
{
    QStringList keys;
    for (const QString& key : store.keys())
        if (key.startsWith(QLatin1String("frambolt.pref.")))
            keys << key;
    keys.sort();
    return keys;
}

class PreferencesTest : public test::TempHomeTest {
protected:
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();

    // Writes values into the standard (and optionally legacy) files before a start.
    void store(const QVariantMap& standard, const QVariantMap& legacy = {})
    {
        // Both stores are local to this helper and gone when it returns, before the test starts
        // its model on the same files.
        SettingsStore s(SettingsStore::standardFilePath());
        for (auto it = standard.begin(); it != standard.end(); ++it)
            s.setValue(it.key(), it.value());
        SettingsStore l(SettingsStore::legacyFilePath());
        for (auto it = legacy.begin(); it != legacy.end(); ++it)
            l.setValue(it.key(), it.value());
    }
    // Each call builds a new model over the same files and secrets, which is how the tests imitate
    // a relaunch.
    std::unique_ptr<AppModel> start() { return std::make_unique<AppModel>(modelOptions(secrets)); }
};

TEST_F(PreferencesTest, EmptyStoreStartsWithInitialValuesAndWritesOnlyTheMirroredKeys)
{
    // No preference uses this key any more. It is planted to show that a start removes it from the
    // settings.
    store({{"frambolt.pref.timer", 5}});
    auto model = start();
    EXPECT_EQ(model->preferences().capturePreferences(), CapturePreferences{});
    EXPECT_EQ(model->preferences().aiPreferences(), AIPreferences{});

    // Only caption and clean-up settings are written at a start; capture settings stay out of the
    // files until one of them changes. Keep the list in alphabetical order, as prefKeys() sorts.
    const QStringList mirrored = {"frambolt.pref.captionDictionary",
                                  "frambolt.pref.captionGenerationModel",
                                  "frambolt.pref.captionWordsPerSegment",
                                  "frambolt.pref.cleanvoiceApplyStudioSound",
                                  "frambolt.pref.cleanvoiceKeepMusic",
                                  "frambolt.pref.cleanvoiceNormalizeAudioLevels",
                                  "frambolt.pref.cleanvoiceRemoveBackgroundNoise",
                                  "frambolt.pref.cleanvoiceRemoveFillerSounds",
                                  "frambolt.pref.cleanvoiceRemoveLongSilences",
                                  "frambolt.pref.cleanvoiceRemoveStutters"};
    EXPECT_EQ(prefKeys(model->settingsStore()), mirrored);
    EXPECT_EQ(prefKeys(model->legacySettingsStore()), mirrored);
    EXPECT_FALSE(model->settingsStore().contains("frambolt.pref.timer"));
    EXPECT_EQ(model->settingsStore().value("frambolt.pref.captionGenerationModel").toString(),
              "whisper-1");
}

TEST_F(PreferencesTest, StoredCaptureValuesLoadByTheirRules)
{
    // Pairs raw stored values with a check on what the model makes of them, so a new loading rule
    // needs only one more entry.
    struct Case {
        QVariantMap stored;
        std::function<void(const CapturePreferences&)> check;
    };
    // The cursor sizes show the parsing rule: a space before the percent sign is accepted, numbers
    // are held between 100 and 800 (50 becomes 100, 1000 becomes 800), and text without a number
    // falls back to the initial 300.
    const std::vector<Case> cases = {
        {{{"frambolt.pref.recordingCursorSize", "250 %"}},
         [](const auto& c) { EXPECT_EQ(c.recordingCursorSize.percent, 250); }},
        {{{"frambolt.pref.recordingCursorSize", "50%"}},
         [](const auto& c) { EXPECT_EQ(c.recordingCursorSize.percent, 100); }},
        {{{"frambolt.pref.recordingCursorSize", "1000%"}},
         [](const auto& c) { EXPECT_EQ(c.recordingCursorSize.percent, 800); }},
        {{{"frambolt.pref.recordingCursorSize", "abc"}},
         [](const auto& c) { EXPECT_EQ(c.recordingCursorSize.percent, 300); }},
        {{{"frambolt.pref.recordingCursorStyle", "Dark"}},
         [](const auto& c) {
             // A style name that is not known loads as the default style.
             EXPECT_EQ(c.recordingCursorStyle, RecordingCursorStyle::defaultStyle);
         }},
        {{{"frambolt.pref.recordingCursorStyle", "Contrast"}},
         [](const auto& c) { EXPECT_EQ(c.recordingCursorStyle, RecordingCursorStyle::contrast); }},
        {{{"frambolt.pref.frameRate", 45}},
         [](const auto& c) { EXPECT_EQ(c.frameRate, RecordingFrameRate::fps60); }},
        {{{"frambolt.pref.frameRate", "30"}},
         [](const auto& c) { EXPECT_EQ(c.frameRate, RecordingFrameRate::fps60); }},
        {{{"frambolt.pref.frameRate", 30}},
         [](const auto& c) { EXPECT_EQ(c.frameRate, RecordingFrameRate::fps30); }},
        {{{"frambolt.pref.captureMode", "display"}},
         [](const auto& c) { EXPECT_EQ(c.captureMode, CaptureMode::window); }},
        {{{"frambolt.pref.captureMode", "Region"}, {"frambolt.pref.ratioPreset", "16:9"}},
         [](const auto& c) {
             // Names must match in case too: "Region" is accepted here, while "display" in the
             // case before falls back to the window mode.
             EXPECT_EQ(c.captureMode, CaptureMode::region);
             EXPECT_EQ(c.ratioPreset, AspectRatioPreset::ratio16x9);
         }},
        {{{"frambolt.pref.includeCamera", 1}, {"frambolt.pref.overlayBarOffsetX", "12.5"}},
         [](const auto& c) {
             // These two fields convert between types, so the number 1 reads as true and the text
             // "12.5" as a number. The frame rate is stricter: the text "30" is refused and gives
             // 60 fps, as does the unsupported number 45; only the number 30 gives 30 fps.
             EXPECT_TRUE(c.includeCamera);
             EXPECT_DOUBLE_EQ(c.overlayBarOffsetX, 12.5);
         }},
        {{{"frambolt.pref.selectedWindowID", 4194311}},
         [](const auto& c) { EXPECT_EQ(c.selectedWindowID, 4194311u); }},
        {{{"frambolt.pref.recordingCursorCustomImagePath", ""}},
         [](const auto& c) { EXPECT_FALSE(c.recordingCursorCustomImageURL); }},
    };
    for (const Case& testCase : cases) {
        // A new home for each case keeps one case's files from reaching the next. It is declared
        // before the model so that the model is destroyed first.
        test::TempHome home;
        store(testCase.stored);
        auto model = start();
        // Names the failing case by its first key in alphabetical order, since the map is sorted.
        SCOPED_TRACE(testCase.stored.firstKey().toStdString());
        testCase.check(model->preferences().capturePreferences());
    }
}

TEST_F(PreferencesTest, AChangeRewritesEveryStoredKeyAndRemovesAbsentOptionals)
{
    store({{"frambolt.pref.recordingCursorStyle", "System"},
           {"frambolt.pref.selectedCameraDeviceID", "cam-1"}});
    auto model = start();
    // An empty optional is a change like any other, and this single change makes the model write
    // the whole set of capture keys checked below.
    model->preferences().setCapturePreference(&CapturePreferences::selectedCameraDeviceID,
                                              std::optional<QString>());
    SettingsStore& s = model->settingsStore();
    // The stored "System" was loaded as the default style, so the rewrite replaces it with the
    // current name.
    EXPECT_EQ(s.value("frambolt.pref.recordingCursorStyle").toString(), "Default");
    // Written with the percent sign, the form that the loader parses.
    EXPECT_EQ(s.value("frambolt.pref.recordingCursorSize").toString(), "300%");
    EXPECT_EQ(s.value("frambolt.pref.frameRate").toInt(), 60);
    EXPECT_EQ(s.value("frambolt.pref.captureMode").toString(), "Window");
    // An absent optional removes its key; an empty value is not left behind. The next two were not
    // set at all and have no key either.
    EXPECT_FALSE(s.contains("frambolt.pref.selectedCameraDeviceID"));
    EXPECT_FALSE(s.contains("frambolt.pref.selectedWindowID"));
    EXPECT_FALSE(s.contains("frambolt.pref.recordingCursorCustomImagePath"));

    // A fresh start reads back what was written.
    model->preferences().setCapturePreference(&CapturePreferences::selectedWindowID,
                                              std::optional<std::uint32_t>(77));
    model->preferences().setCapturePreference(&CapturePreferences::ratioPreset,
                                              AspectRatioPreset::ratio9x16);
    // A copy, because the model it comes from is destroyed before the comparison.
    const CapturePreferences written = model->preferences().capturePreferences();
    model.reset();
    EXPECT_EQ(start()->preferences().capturePreferences(), written);
}

TEST_F(PreferencesTest, WordsPerSegmentIsClampedWhenAssignedAndWhenLoaded)
{
    auto model = start();
    model->preferences().setCaptionWordsPerSegment(0);
    // The allowed range is 1 to 20, so 0 is raised to 1, and further down 25 is lowered to 20.
    EXPECT_EQ(model->preferences().aiPreferences().captionWordsPerSegment, 1);
    // The file gets the value after clamping and not the one passed in.
    EXPECT_EQ(model->settingsStore().value("frambolt.pref.captionWordsPerSegment").toInt(), 1);
    model->preferences().setCaptionWordsPerSegment(25);
    EXPECT_EQ(model->preferences().aiPreferences().captionWordsPerSegment, 20);
    // Caption settings are mirrored, so the legacy store has to show the same 20.
    EXPECT_EQ(model->legacySettingsStore().value("frambolt.pref.captionWordsPerSegment").toInt(),
              20);
    // The model must be gone before the home changes, as its stores belong to the first one.
    model.reset();

    test::TempHome other;
    // The value is only in the legacy file, so this covers the clamp while loading together with
    // the fallback: 99 becomes 20.
    store({}, {{"frambolt.pref.captionWordsPerSegment", 99}});
    EXPECT_EQ(start()->preferences().aiPreferences().captionWordsPerSegment, 20);
}

TEST_F(PreferencesTest, CleanUpSwitchesStayCoupled)
{
    // A pair that breaks the rule that keeping music needs noise removal. Loading settles it in
    // favour of the music switch by turning noise removal on.
    store({{"frambolt.pref.cleanvoiceRemoveBackgroundNoise", false},
           {"frambolt.pref.cleanvoiceKeepMusic", true}});
    auto model = start();
    EXPECT_TRUE(model->preferences().aiPreferences().cleanvoiceRemoveBackgroundNoise);
    EXPECT_TRUE(model->preferences().aiPreferences().cleanvoiceKeepMusic);
    // The repaired value is written back too, so the file does not keep the broken pair.
    EXPECT_TRUE(
        model->settingsStore().value("frambolt.pref.cleanvoiceRemoveBackgroundNoise").toBool());

    // From this side the rule works the other way: switching noise removal off also switches
    // keeping music off, in the model and in the file.
    model->preferences().setCleanvoiceRemoveBackgroundNoise(false);
    EXPECT_FALSE(model->preferences().aiPreferences().cleanvoiceKeepMusic);
    EXPECT_FALSE(model->settingsStore().value("frambolt.pref.cleanvoiceKeepMusic").toBool());
    model->preferences().setCleanvoiceKeepMusic(true);
    EXPECT_TRUE(model->preferences().aiPreferences().cleanvoiceRemoveBackgroundNoise);
}

TEST_F(PreferencesTest, LegacyDomainIsAFallbackAndKeepsItsOtherKeys)
{
    // The dictionary and the stutter switch exist only in the legacy file, so their values below
    // prove the fallback. The caption model is in the standard file, but with a value that is not
    // kept.
    store({{"frambolt.pref.captionGenerationModel", "gemini-3-flash-preview"}},
          {{"frambolt.pref.captionDictionary", "Frambolt, Xvfb"},
           {"frambolt.pref.cleanvoiceRemoveStutters", 1},
           {"other.key", "kept"}});
    auto model = start();
    EXPECT_EQ(model->preferences().aiPreferences().captionDictionary, "Frambolt, Xvfb");
    EXPECT_TRUE(model->preferences().aiPreferences().cleanvoiceRemoveStutters);
    // The stored model name loads as whisper, and the loop below shows that both files are then
    // rewritten to match.
    EXPECT_EQ(model->preferences().aiPreferences().captionGenerationModel,
              CaptionGenerationModel::whisper);
    for (SettingsStore* s : {&model->settingsStore(), &model->legacySettingsStore()})
        EXPECT_EQ(s->value("frambolt.pref.captionGenerationModel").toString(), "whisper-1");
    // A value found only in the legacy file is copied into the standard one during the start.
    EXPECT_EQ(model->settingsStore().value("frambolt.pref.captionDictionary").toString(),
              "Frambolt, Xvfb");
    // Mirroring writes single keys and does not replace the legacy file, so keys that belong to
    // others stay.
    EXPECT_EQ(model->legacySettingsStore().value("other.key").toString(), "kept");
}

TEST_F(PreferencesTest, ProviderKeysLiveInTheSecretStoreNeverInASettingsFile)
{
    auto model = start();
    model->preferences().setOpenAIAPIKey("sk-test-123");
    // An ordinary setting is changed after the key so that the model writes its settings files;
    // the search for the key then runs over fresh content.
    model->preferences().setCaptionWordsPerSegment(7);
    EXPECT_EQ(secrets->read("openAIAPIKey"), "sk-test-123");
    // Ends the model before the raw files are read.
    model.reset();
    EXPECT_FALSE(fileBytes(SettingsStore::standardFilePath()).contains("sk-test-123"));
    EXPECT_FALSE(fileBytes(SettingsStore::legacyFilePath()).contains("sk-test-123"));
    // Even the name of the key must be missing from the file, not just its value.
    EXPECT_FALSE(fileBytes(SettingsStore::standardFilePath()).contains("openAIAPIKey"));

    auto second = start();
    EXPECT_EQ(second->preferences().aiPreferences().openAIAPIKey, "sk-test-123");
    // An empty key deletes the entry, so a read gives nullopt and not an empty string.
    second->preferences().setOpenAIAPIKey(QString());
    EXPECT_EQ(secrets->read("openAIAPIKey"), std::nullopt);
}

TEST_F(PreferencesTest, ClearKeysFoundInSettingsFilesMoveToTheSecretStoreOnce)
{
    // One key in the standard file, one in the legacy file, and one that also has a newer value in
    // the secret store: the three situations a move has to handle.
    store({{"frambolt.pref.openAIAPIKey", "sk-standard"}},
          {{"frambolt.pref.geminiAPIKey", "gm-legacy"}, {"frambolt.pref.xAccessToken", "x-old"}});
    secrets->write("xAccessToken", "x-current");
    auto model = start();
    EXPECT_EQ(model->preferences().aiPreferences().openAIAPIKey, "sk-standard");
    EXPECT_EQ(model->preferences().aiPreferences().geminiAPIKey, "gm-legacy");
    // The secret store wins over a settings file, so the old value does not overwrite the current
    // one.
    EXPECT_EQ(model->preferences().aiPreferences().xAccessToken, "x-current");
    EXPECT_EQ(secrets->read("openAIAPIKey"), "sk-standard");
    EXPECT_EQ(secrets->read("geminiAPIKey"), "gm-legacy");
    model.reset();
    for (const QString& path :
         {SettingsStore::standardFilePath(), SettingsStore::legacyFilePath()}) {
        const QByteArray bytes = fileBytes(path);
        EXPECT_FALSE(bytes.contains("sk-standard")) << path.toStdString();
        EXPECT_FALSE(bytes.contains("gm-legacy")) << path.toStdString();
        // The value that lost is removed from the files as well, although it was not copied
        // anywhere.
        EXPECT_FALSE(bytes.contains("x-old")) << path.toStdString();
    }
}

TEST_F(PreferencesTest, PreviewInstanceNeverTouchesTheUsersSettings)
{
    // Differs from the initial window mode, so the check below can tell whether the preview read
    // the user's file.
    store({{"frambolt.pref.captureMode", "Display"}});
    // Taken before the preview is built and compared byte for byte afterwards, so any write to the
    // file would show, even of an equal value in another form.
    const QByteArray before = fileBytes(SettingsStore::standardFilePath());
    AppModelOptions options;
    options.previewMode = true;
    test::ModelAndFlows flows(options);
    AppModel& preview = flows.model();
    EXPECT_EQ(preview.accountSession().authStatus(), FramboltAuthStatus::signedOut());
    EXPECT_TRUE(flows.accountGate().isAuthenticationGatePresented());
    EXPECT_EQ(preview.preferences().capturePreferences().captureMode, CaptureMode::window);
    EXPECT_TRUE(preview.settingsStore().isIsolated());
    // The preview fills its own isolated store with a granted screen permission; the user's file
    // gets no such key.
    EXPECT_TRUE(
        preview.settingsStore().value("frambolt.permissions.screen.wasAuthorized").toBool());
    EXPECT_EQ(fileBytes(SettingsStore::standardFilePath()), before);
    // store() opened the legacy store without values, so neither that nor the preview may have
    // created the file.
    EXPECT_FALSE(QFile::exists(SettingsStore::legacyFilePath()));
    // Fatal, because front() on the next line needs an entry. Exactly one line also means that the
    // preview start logged nothing else.
    ASSERT_EQ(preview.appLog().logs().size(), 1);
    EXPECT_TRUE(preview.appLog().logs().front().endsWith("] Frambolt preview initialized"));
}

} // namespace
} // namespace frambolt
