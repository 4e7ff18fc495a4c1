/*
 * Builds the settings page for screenshot and recording formats, image quality and the floating
 * preview. Each control writes its own field of the capture preferences, and refresh sets all four
 * from the stored values when the page is built and on each capturePreferencesChanged. The
 * preferences are thus the one source of truth, and a change made elsewhere reaches an open page
 * too.
 */
#include "app/model/state/app_preferences.h"
#include "app/flows/capture/capture_settings_rules.h"
#include "app/windows/settings/setting_row.h"
#include "app/windows/settings/settings_option_tabs.h"
#include "app/windows/settings/settings_style.h"
#include "app/windows/settings/settings_tabs.h"
#include "core/main_thread_check.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace frambolt {

namespace cs = capture_settings;

ExportSettingsTab::ExportSettingsTab(AppPreferences& preferences) : m_preferences(preferences)
{
    // Generic so that one lambda serves three enums; the optionTitle overload is picked by the
    // type of the value.
    const auto title = [](auto value) { return cs::optionTitle(value); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(0);

    m_format = SettingsOptionTabs::of<ImageExportFormat>(
        QStringLiteral("Image format"), allCases<ImageExportFormat>(), title,
        [&preferences](ImageExportFormat format) {
            preferences.setCapturePreference(&CapturePreferences::imageFormat, format);
        });
    column->addWidget(new SettingRow(QStringLiteral("Image format"),
                                     QStringLiteral("Default screenshot export format."),
                                     m_format));
    // The choices come from offeredCaptureQualities, not from allCases as for the two formats, so
    // refresh must map the stored quality to one that can be shown.
    m_quality = SettingsOptionTabs::of<CaptureQuality>(
        QStringLiteral("Image quality"), cs::offeredCaptureQualities(), title,
        [&preferences](CaptureQuality quality) {
            preferences.setCapturePreference(&CapturePreferences::captureQuality, quality);
        });
    column->addWidget(new SettingRow(QStringLiteral("Image quality"),
                                     QStringLiteral("Screenshot compression and scale preset."),
                                     m_quality));
    m_videoFormat = SettingsOptionTabs::of<VideoExportFormat>(
        QStringLiteral("Video format"), allCases<VideoExportFormat>(), title,
        [&preferences](VideoExportFormat format) {
            preferences.setCapturePreference(&CapturePreferences::videoFormat, format);
        });
    column->addWidget(new SettingRow(QStringLiteral("Video format"),
                                     QStringLiteral("Default recording container format."),
                                     m_videoFormat));
    m_preview = settings_style::settingSwitch(QStringLiteral("Show floating capture preview"));
    column->addWidget(new SettingRow(
        QStringLiteral("Show floating capture preview"),
        QStringLiteral("Show a 5-second bottom-right preview; click to open Editor."), m_preview));
    // QCheckBox emits toggled for changes made in code as well as by the user, which is why
    // refresh blocks the switch's signals. The lambda holds preferences by reference, so they must
    // outlive the page.
    connect(m_preview, &QCheckBox::toggled, this, [&preferences](bool on) {
        preferences.setCapturePreference(&CapturePreferences::autoOpenCapturePreview, on);
    });
    column->addStretch();
    connect(&preferences, &AppPreferences::capturePreferencesChanged, this,
            &ExportSettingsTab::refresh);
    refresh();
}

void ExportSettingsTab::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const CapturePreferences& c = m_preferences.capturePreferences();
    m_format->setSelectedValue(static_cast<int>(c.imageFormat));
    // displayedQuality decides only which option is marked; the stored quality is read here, not
    // replaced.
    m_quality->setSelectedValue(static_cast<int>(cs::displayedQuality(c.captureQuality)));
    m_videoFormat->setSelectedValue(static_cast<int>(c.videoFormat));
    // Without the blocker, a stored change from true to false would make setChecked emit
    // toggled(false) and write the preference again from within its own change notice.
    const QSignalBlocker block(m_preview);
    m_preview->setChecked(c.autoOpenCapturePreview);
}

} // namespace frambolt
