#pragma once

// Screenshots of widgets under test, for a person to look at: written only when
// FRAMBOLT_SCREENSHOT_DIR names a folder (scripts/screenshots sets it), never compared.
// Header-only: the support library itself does not link Qt Widgets.

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QWidget>

namespace frambolt::test {

// Saves a grab of `widget` as <name>.png in that folder, after the pending layouts settle.
inline void saveWidgetScreenshot(QWidget& widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QCoreApplication::processEvents(); // the layouts take the last texts' sizes
    widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace frambolt::test
