#pragma once

// Driving the capture widgets on the test's X server ($DISPLAY): xdotool for the pointer
// and keys, and screenshots of the whole screen for the developer to look at.

#include <QApplication>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace frambolt::test {

// The first visible top-level window of that type, or null.
template <typename T>
T* visibleTopLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
            return found;
    return nullptr;
}

inline QPoint centreOf(const QWidget& widget)
{
    return widget.mapToGlobal(widget.rect().center());
}

inline void xdotool(const QStringList& arguments)
{
    EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0)
        << "xdotool " << arguments.join(' ').toStdString();
}

inline void movePointer(QPoint global)
{
    xdotool(
        {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

inline void clickAt(QPoint global, int repeat = 1, const QString& modifier = {})
{
    movePointer(global);
    QStringList arguments;
    if (!modifier.isEmpty())
        arguments << QStringLiteral("keydown") << modifier;
    arguments << QStringLiteral("click") << QStringLiteral("--repeat") << QString::number(repeat)
              << QStringLiteral("--delay") << QStringLiteral("60") << QStringLiteral("1");
    if (!modifier.isEmpty())
        arguments << QStringLiteral("keyup") << modifier;
    xdotool(arguments);
}

inline void dragPointer(QPoint from, QPoint to)
{
    xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
             QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
             QString::number((from.x() + to.x()) / 2), QString::number((from.y() + to.y()) / 2),
             QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y()),
             QStringLiteral("mouseup"), QStringLiteral("1")});
}

// Saves the whole screen as <FRAMBOLT_SCREENSHOT_DIR>/<name>.png when that variable is set.
inline void saveScreenshot(const QString& name)
{
    const QString folder = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"),
                       folder + QLatin1Char('/') + name + QStringLiteral(".png")});
}

} // namespace frambolt::test
