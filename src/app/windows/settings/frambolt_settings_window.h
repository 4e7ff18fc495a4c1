#pragma once

#include "app/windows/settings/frambolt_settings_view.h"

#include <QWidget>

namespace frambolt {

// The settings window: a fixed 800 by 600 top-level titled "Frambolt Settings" that holds one
// FramboltSettingsView. It is kept when closed; every opening installs a fresh view, so no
// shortcut row records when it comes back.
//
// Thread contract: main thread only. The parts outlive the window.
class FramboltSettingsWindow : public QWidget {
    Q_OBJECT
public:
    FramboltSettingsWindow(SettingsViewParts parts, SettingsWindowServices services,
                           QWidget* parent = nullptr);

    // Replaces the content with a new view.
    void installFreshView();
    FramboltSettingsView& view() const { return *m_view; }

private:
    SettingsViewParts m_parts;
    SettingsWindowServices m_services;
    FramboltSettingsView* m_view = nullptr;
};

} // namespace frambolt
