#pragma once

#include "app/model/state/app_model_state.h"

#include <QObject>

namespace frambolt {

// The settings window's tab: general at every launch, never stored. The menus and the
// window's own tab buttons select it; the settings view shows it.
//
// Thread contract: main thread only.
class SettingsTabSelection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    FramboltSettingsTab selected() const;
    // Notifies only when the tab changes.
    void select(FramboltSettingsTab tab);

signals:
    void changed();

private:
    FramboltSettingsTab m_tab = FramboltSettingsTab::general;
};

} // namespace frambolt
