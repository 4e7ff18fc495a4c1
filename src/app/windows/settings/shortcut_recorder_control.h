#pragma once

#include "app/windows/settings/settings_rules.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace frambolt {

class FramboltSettingsView;
class SettingsStore;
class ShortcutKeyMonitor;

// The control of one shortcut row: the stored shortcut as this desktop names it
// ("Ctrl+Shift+1"), "Record New Keys" (or "Press Shortcut" and "Cancel" while the row
// records) and the hint. While its row records and the control is on screen, a key monitor
// on the settings window takes the next supported key with a modifier and stores it.
//
// Thread contract: main thread only.
class ShortcutRecorderControl : public QWidget {
    Q_OBJECT
public:
    // The settings store outlives this control.
    ShortcutRecorderControl(FramboltSettingsView& view, SettingsStore& store,
                            settings::SettingsShortcutRecorder row);
    ~ShortcutRecorderControl() override;

    void refresh();
    bool isRecording() const;
    bool hasKeyMonitor() const { return m_monitor != nullptr; }
    QString displayedShortcut() const;
    QPushButton& recordButton() const { return *m_record; }
    QPushButton& cancelButton() const { return *m_cancel; }

private:
    FramboltSettingsView& m_view;
    SettingsStore& m_settings;
    settings::SettingsShortcutRecorder m_row;
    // A copy: the control outlives the view's members while the view's widgets are deleted.
    std::function<void(bool)> m_suspendHotKeys;
    QLabel* m_field = nullptr;
    QPushButton* m_record = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_hint = nullptr;
    std::unique_ptr<ShortcutKeyMonitor> m_monitor;
};

} // namespace frambolt
