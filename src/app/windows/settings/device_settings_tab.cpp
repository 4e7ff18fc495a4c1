/*
 * Builds one settings page of device lists, with a row for each capture input record that belongs
 * to the given tab. Options and selection arrive separately: a pool thread asks the catalog once
 * for the options, while refresh takes the selected device from the preferences whenever they
 * change. A user's choice goes to CaptureSources. The catalog pointer is shared with the worker
 * behind a lock, which lets the tab withdraw it on destruction.
 */
#include "app/model/state/app_preferences.h"
#include "app/model/state/capture_input_record.h"
#include "app/model/capture/capture_sources.h"
#include "app/model/services/media_device_catalog.h"
#include "app/windows/settings/setting_row.h"
#include "app/windows/settings/settings_tabs.h"
#include "app/windows/settings/source_selection_list_control.h"
#include "core/main_thread_check.h"
#include "core/thread_hand_off.h"

#include <QVBoxLayout>
#include <QThreadPool>

#include <vector>

namespace frambolt {

DeviceSettingsTab::DeviceSettingsTab(FramboltSettingsTab tab, AppPreferences& preferences,
                                     CaptureSources& sources, MediaDeviceCatalog* devices)
    : m_preferences(preferences)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(0);
    // Filled in step with m_lists, so the answer at index i belongs to the list at index i. Both
    // keep pointers to the records, which must therefore outlive the tab and the listing.
    std::vector<const CaptureInputRecord*> inputs;
    for (const CaptureInputRecord& input : captureInputRecords()) {
        if (input.settingsTab != tab)
            continue;
        auto* list = new SourceSelectionListControl(
            input.listNoneTitle, 300,
            [&sources, device = input.device](const std::optional<MediaSourceOption>& option) {
                sources.selectSource(device, option);
            });
        m_lists.push_back({&input, list});
        inputs.push_back(&input);
        column->addWidget(new SettingRow(input.listTitle, input.listDescription, list));
    }
    column->addStretch();

    // The devices are asked for off the main thread (the sound server and the camera nodes
    // may take a while); the lists show their none row until the answer arrives.
    m_catalog = std::make_shared<Guarded<MediaDeviceCatalog*>>(devices);
    // Connected before setFuture, so the end of a quick listing cannot be missed.
    connect(&m_listing, &QFutureWatcher<Listed>::finished, this, [this] {
        Listed listed = m_listing.result();
        // The bound takes the shorter of the two lengths, so neither vector is read past its end.
        for (std::size_t i = 0; i < m_lists.size() && i < listed.size(); ++i) {
            std::vector<MediaSourceOption>& options = listed[i];
            // Without a readable device, an input with a fallback still offers it.
            if (options.empty() && m_lists[i].input->fallbackDevice)
                options.push_back(*m_lists[i].input->fallbackDevice);
            m_lists[i].list->setOptions(std::move(options));
        }
    });
    m_listing.setFuture(runOnPool(*QThreadPool::globalInstance(),
                                  [catalog = m_catalog, inputs = std::move(inputs)] {
                                      Listed listed(inputs.size());
                                      // The lock is held until the last device kind has been
                                      // listed, which makes the destructor wait. If the destructor
                                      // got the lock first, the pointer is null and empty lists
                                      // are returned without a call to the catalog.
                                      const auto devices = catalog->lock();
                                      if (!*devices)
                                          return listed;
                                      for (std::size_t i = 0; i < inputs.size(); ++i)
                                          listed[i] = (*devices)->options(inputs[i]->device);
                                      return listed;
                                  }));
    connect(&m_preferences, &AppPreferences::capturePreferencesChanged, this,
            &DeviceSettingsTab::refresh);
    // Sets the selection at once, without waiting for the options.
    refresh();
}

DeviceSettingsTab::~DeviceSettingsTab()
{
    // The catalog outlives this tab, not the listing: a listing still in the catalog ends its
    // call before the tab lets go of it.
    m_listing.disconnect();
    *m_catalog->lock() = nullptr;
}

void DeviceSettingsTab::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const CapturePreferences& c = m_preferences.capturePreferences();
    // An input that is switched off shows no selection even when a device ID is stored; refresh
    // leaves that ID in the preferences, so it can show again once the input is on.
    for (const InputList& list : m_lists)
        list.list->setSelectedID(c.*list.input->isOn ? c.*list.input->deviceID : std::nullopt);
}

// A device that has no list on this tab gets the first list, so the tab must hold at least one.
SourceSelectionListControl& DeviceSettingsTab::list(RecordingDevice device) const
{
    for (const InputList& list : m_lists)
        if (list.input->device == device)
            return *list.list;
    return *m_lists.front().list;
}

} // namespace frambolt
