#pragma once

// Reading menus in the shell's tests.

#include <QAction>
#include <QMenu>
#include <QStringList>
#include <QWidget>

namespace frambolt::test {

// The titles of a menu's items in order, "---" for a separator.
inline QStringList menuTitles(const QMenu& menu)
{
    QStringList list;
    for (const QAction* action : menu.actions())
        list << (action->isSeparator() ? QStringLiteral("---") : action->text());
    return list;
}

// The submenu of the item titled `title` in a menu or a menu bar, or null.
inline QMenu* submenuTitled(const QWidget& menu, const QString& title)
{
    for (QAction* action : menu.actions())
        if (action->text() == title)
            return action->menu();
    return nullptr;
}

} // namespace frambolt::test
