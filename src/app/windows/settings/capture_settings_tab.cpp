/*
 * Builds the settings page for the capture mode, the aspect ratio and the target window. A choice
 * goes from its control into AppPreferences, and capturePreferencesChanged leads to refresh, which
 * sets the controls from the stored values. The window list takes a longer way: refreshWindows
 * runs the listing service on the thread pool, the watcher hands the result to
 * RecordingOrchestrator, and availableWindowsChanged leads to refresh again.
 */
#include "app/model/state/app_preferences.h"
#include "app/flows/capture/capture_settings_rules.h"
#include "app/flows/recording/recording_orchestrator.h"
#include "app/windows/settings/frambolt_settings_view.h"
#include "app/windows/settings/setting_row.h"
#include "app/windows/settings/settings_option_tabs.h"
#include "app/windows/settings/settings_style.h"
#include "app/windows/settings/settings_tabs.h"
#include "core/enum_cases.h"
#include "core/main_thread_check.h"
#include "core/thread_hand_off.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QThreadPool>

namespace frambolt {

namespace cs = capture_settings;

// The controls' callbacks hold references to the view, the preferences and the recording object,
// so all three must outlive the tab.
CaptureSettingsTab::CaptureSettingsTab(FramboltSettingsView& view, AppPreferences& preferences,
                                       RecordingOrchestrator& recording)
    : m_view(view), m_preferences(preferences), m_recording(recording)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(0);

    m_mode = SettingsOptionTabs::of<CaptureMode>(
        QStringLiteral("Capture mode"), allCases<CaptureMode>(),
        [](CaptureMode mode) { return cs::optionTitle(mode); },
        [&preferences](CaptureMode mode) {
            preferences.setCapturePreference(&CapturePreferences::captureMode, mode);
        });
    column->addWidget(new SettingRow(
        QStringLiteral("Capture mode"),
        QStringLiteral("Choose the source type for screenshots and recordings."), m_mode));
    m_ratio = SettingsOptionTabs::of<AspectRatioPreset>(
        QStringLiteral("Aspect ratio"), std::span<const AspectRatioPreset>(allAspectRatioPresets),
        [](AspectRatioPreset preset) { return rawValue(preset); },
        [&preferences](AspectRatioPreset preset) {
            preferences.setCapturePreference(&CapturePreferences::ratioPreset, preset);
        });
    column->addWidget(new SettingRow(
        QStringLiteral("Aspect ratio"),
        QStringLiteral("Apply framing ratio for region and recording composition."), m_ratio));

    auto* target = new QWidget;
    auto* targetColumn = new QVBoxLayout(target);
    targetColumn->setContentsMargins(0, 0, 0, 0);
    targetColumn->setSpacing(8);
    m_pick = settings_style::smallButton(QStringLiteral("Pick on Screen"));
    // The enabled state is settled once, here. The click handler tests the service again because
    // calling an empty std::function throws.
    m_pick->setEnabled(static_cast<bool>(view.services().pickWindowOnScreen));
    connect(m_pick, &QPushButton::clicked, this, [this] {
        if (m_view.services().pickWindowOnScreen)
            m_view.services().pickWindowOnScreen();
    });
    m_window = new QComboBox;
    m_window->setAccessibleName(QStringLiteral("Window target"));
    m_window->setFixedWidth(260);
    // QComboBox emits activated for a user's choice only, not when refresh moves the index, so
    // filling the list writes no preference. The item's data is the tag that refresh stored with
    // it.
    connect(m_window, &QComboBox::activated, this, [this, &preferences](int index) {
        preferences.setCapturePreference(
            &CapturePreferences::selectedWindowID,
            cs::selectedWindowForTag(m_window->itemData(index).toUInt()));
    });
    m_refresh = settings_style::smallButton(QStringLiteral("Refresh List"));
    m_refresh->setEnabled(static_cast<bool>(view.services().listWindows));
    connect(m_refresh, &QPushButton::clicked, this, &CaptureSettingsTab::refreshWindows);
    targetColumn->addWidget(m_pick, 0, Qt::AlignRight);
    targetColumn->addWidget(m_window, 0, Qt::AlignRight);
    targetColumn->addWidget(m_refresh, 0, Qt::AlignRight);
    m_windowRow = new SettingRow(
        QStringLiteral("Window target"),
        QStringLiteral("Select the app window used for window capture/recording."), target);
    column->addWidget(m_windowRow);
    column->addStretch();

    // A finished listing becomes the model's window list, with its selection rule.
    connect(&m_listing, &QFutureWatcher<std::vector<CaptureWindow>>::finished, this, [this] {
        // A listing that ended without a result leaves the model's windows as they were, since
        // result() needs one to return.
        if (m_listing.future().isValid() && m_listing.future().resultCount() > 0)
            m_recording.applyLoadedWindows(m_listing.result());
        // The flag is cleared before the next run starts, so three presses during one listing lead
        // to one further listing, not three.
        if (std::exchange(m_listAgain, false))
            refreshWindows();
    });
    connect(&preferences, &AppPreferences::capturePreferencesChanged, this,
            &CaptureSettingsTab::refresh);
    connect(&recording, &RecordingOrchestrator::availableWindowsChanged, this,
            &CaptureSettingsTab::refresh);
    // The page first shows the windows the model already holds; the fresh listing replaces them
    // when it finishes.
    refresh();
    refreshWindows();
}

CaptureSettingsTab::~CaptureSettingsTab()
{
    // The listing reads nothing of this tab, but its result must not arrive after it.
    m_listing.disconnect();
    // Blocks until a running listing has returned. The watcher is already disconnected, so that
    // end neither applies windows nor starts the listing a remembered press asked for.
    m_listing.waitForFinished();
}

void CaptureSettingsTab::refreshWindows()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto& list = m_view.services().listWindows;
    if (!list)
        return;
    // One listing at a time; a press while one runs lists again after it.
    if (m_listing.isRunning()) {
        m_listAgain = true;
        return;
    }
    // The lambda holds its own copy of the service, so the worker reads neither the view nor the
    // tab. The service itself runs on a pool thread and must allow that.
    m_listing.setFuture(runOnPool(*QThreadPool::globalInstance(), [list] { return list(); }));
}

void CaptureSettingsTab::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const CapturePreferences& c = m_preferences.capturePreferences();
    m_mode->setSelectedValue(static_cast<int>(c.captureMode));
    m_ratio->setSelectedValue(static_cast<int>(c.ratioPreset));
    // The target matters in window mode only; the row is hidden otherwise, but its list is still
    // filled below and is ready when the mode changes.
    m_windowRow->setVisible(c.captureMode == CaptureMode::window);
    const QSignalBlocker block(m_window);
    m_window->clear();
    for (const auto& [tag, title] : cs::windowPickerOptions(m_recording.availableWindows()))
        m_window->addItem(title, tag);
    // findData gives -1 when the stored window is not among the options, and max turns that into
    // 0, the first row. Only the display falls back; the stored ID stays as it is.
    m_window->setCurrentIndex(
        std::max(0, m_window->findData(cs::windowPickerTag(c.selectedWindowID))));
}

} // namespace frambolt
