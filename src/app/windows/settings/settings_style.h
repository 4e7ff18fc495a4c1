#pragma once

#include <QString>

class QCheckBox;
class QPushButton;

// The look of the settings window: one style sheet for all its controls, and the makers of
// the controls every tab uses. Main thread only.
namespace frambolt::settings_style {

QString styleSheet();
// A switch without a visible label; `name` is its accessible name.
QCheckBox* settingSwitch(const QString& name);
// A small bordered button.
QPushButton* smallButton(const QString& title);
// A large bordered button across the tab's width ("Reset preferences"); destructive ones red.
QPushButton* largeButton(const QString& title, bool destructive);

} // namespace frambolt::settings_style
