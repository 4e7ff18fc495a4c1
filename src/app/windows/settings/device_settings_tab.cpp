#include "app/model/app_preferences.h"
#include "app/model/capture_sources.h"
#include "app/model/services/media_device_catalog.h"
#include "app/windows/settings/setting_row.h"
#include "app/windows/settings/settings_tabs.h"
#include "app/windows/settings/source_selection_list_control.h"
#include "core/main_thread_check.h"
#include "core/thread_hand_off.h"

#include <QVBoxLayout>
#include <QThreadPool>

namespace frambolt {

DeviceSettingsTab::DeviceSettingsTab(Kind kind, AppPreferences& preferences,
                                     CaptureSources& sources, MediaDeviceCatalog* devices)
    : m_preferences(preferences), m_kind(kind)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(0);
    const auto addList =
        [&](int index, const QString& title, const QString& description, const QString& noneTitle,
            void (CaptureSources::*select)(const std::optional<MediaSourceOption>&)) {
            auto* list = new SourceSelectionListControl(
                noneTitle, 300, [&sources, select](const std::optional<MediaSourceOption>& option) {
                    (sources.*select)(option);
                });
            m_lists[index] = list;
            column->addWidget(new SettingRow(title, description, list));
        };
    if (kind == Kind::camera) {
        addList(0, QStringLiteral("Camera source"),
                QStringLiteral("Choose the facecam source used for recordings."),
                QStringLiteral("No Camera"), &CaptureSources::selectCameraSource);
    } else {
        addList(1, QStringLiteral("Microphone source"),
                QStringLiteral("Choose the microphone input used for recordings."),
                QStringLiteral("No Microphone"), &CaptureSources::selectMicrophoneSource);
        addList(2, QStringLiteral("System audio source"),
                QStringLiteral("Choose the output source monitored for system audio capture."),
                QStringLiteral("No System Audio"), &CaptureSources::selectSystemAudioSource);
    }
    column->addStretch();

    // The devices are asked for off the main thread (the sound server and the camera nodes
    // may take a while); the lists show their none row until the answer arrives.
    m_catalog = std::make_shared<Guarded<MediaDeviceCatalog*>>(devices);
    connect(&m_listing, &QFutureWatcher<Listed>::finished, this, [this] {
        const Listed listed = m_listing.result();
        if (m_kind == Kind::camera) {
            m_lists[0]->setOptions(listed.cameras);
        } else {
            m_lists[1]->setOptions(listed.microphones);
            std::vector<MediaSourceOption> outputs = listed.outputs;
            // Without a readable output, the default output is still offered.
            if (outputs.empty())
                outputs.push_back(
                    {QStringLiteral("default"), QStringLiteral("Default System Output")});
            m_lists[2]->setOptions(std::move(outputs));
        }
    });
    m_listing.setFuture(runOnPool(*QThreadPool::globalInstance(), [catalog = m_catalog, kind] {
        Listed listed;
        const auto devices = catalog->lock();
        if (!*devices)
            return listed;
        if (kind == Kind::camera) {
            listed.cameras = (*devices)->cameraOptions();
        } else {
            listed.microphones = (*devices)->microphoneOptions();
            listed.outputs = (*devices)->audioOutputOptions();
        }
        return listed;
    }));
    connect(&m_preferences, &AppPreferences::capturePreferencesChanged, this,
            &DeviceSettingsTab::refresh);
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
    const auto selected = [](bool on, const std::optional<QString>& id) {
        return on ? id : std::nullopt;
    };
    if (m_kind == Kind::camera) {
        m_lists[0]->setSelectedID(selected(c.includeCamera, c.selectedCameraDeviceID));
    } else {
        m_lists[1]->setSelectedID(selected(c.includeMicrophone, c.selectedMicrophoneDeviceID));
        m_lists[2]->setSelectedID(selected(c.includeSystemAudio, c.selectedSystemAudioDeviceID));
    }
}

} // namespace frambolt
