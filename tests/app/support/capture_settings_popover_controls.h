#pragma once

// The capture settings popover as its tests drive it: commands that answer with two windows and
// count the camera's toggles, and its controls found by their accessible names.

#include "app/windows/capture/capture_settings_popover.h"

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace frambolt::test {

// Commands whose window list holds a terminal and an editor, whose camera toggle only counts
// (the flow declines), and whose other commands do nothing.
inline CaptureSettingsCommands countingCaptureSettingsCommands(int& cameraToggles)
{
    CaptureSettingsCommands commands;
    commands.refreshWindows = [] {
        return std::vector<CaptureWindow>{{101, "Terminal", "bash"}, {202, "Editor", ""}};
    };
    commands.toggleSource = [&cameraToggles](RecordingDevice device) {
        if (device == RecordingDevice::camera)
            ++cameraToggles;
    };
    commands.captureScreenshot = [] {};
    commands.startRecording = [] {};
    commands.stopRecording = [] {};
    commands.pauseOrResumeRecording = [] {};
    return commands;
}

// The control of `popover` named `name`; a test failure when there is none.
template <typename W>
W* popoverControl(QWidget& popover, const QString& name)
{
    for (W* widget : popover.findChildren<W*>())
        if (widget->accessibleName() == name)
            return widget;
    ADD_FAILURE() << "no control " << name.toStdString();
    return nullptr;
}

// The texts of the choice box named `name`.
inline QStringList popoverChoices(QWidget& popover, const QString& name)
{
    QStringList list;
    QComboBox* combo = popoverControl<QComboBox>(popover, name);
    for (int i = 0; combo && i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

// Whether the control named `name` shows: hidden by itself or by the row that holds it, not.
inline bool popoverControlShown(QWidget& popover, const QString& name)
{
    for (const QWidget* w = popoverControl<QWidget>(popover, name); w && w != &popover;
         w = w->parentWidget())
        if (w->isHidden())
            return false;
    return true;
}

} // namespace frambolt::test
