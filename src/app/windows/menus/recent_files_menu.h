#pragma once

// The recent-work submenus: in the tray menu (and the main window's menu button) the recent
// projects, video captures and image captures; in the editor's File menu "Open Recent".
// Built from disk each time a menu is filled.
//
// Thread contract: main thread only.

#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class QMenu;

namespace frambolt {

using OpenRecentFile = std::function<void(const QUrl&)>;

// Appends to `menu` a submenu titled `title` holding the first five URLs, then a "More"
// submenu with the 6th to the 24th; with no URL it holds the disabled `emptyState`. Each item
// is titled with the file name, carries the URL as data and its path as tool tip, and calls
// `open` with its URL. A null `open` leaves the items disabled.
QMenu* appendRecentSection(QMenu& menu, const QString& title, const std::vector<QUrl>& urls,
                           const QString& emptyState, const OpenRecentFile& open);

// The same listing as a section of `menu` itself: a header `title`, the first five items,
// a "More" submenu with the 6th to the 24th, or the disabled `emptyState`.
void appendRecentInlineSection(QMenu& menu, const QString& title, const std::vector<QUrl>& urls,
                               const QString& emptyState, const OpenRecentFile& open);

// The recording bar's open menu: the three recent listings as sections separated by
// dividers.
void appendRecentFilesSections(QMenu& menu, const OpenRecentFile& open);

// The three recent sections of the tray menu: "Recent Projects", "Recent Video Captures" and
// "Recent Image Captures", from the projects folder and the capture folders.
void appendRecentFilesMenus(QMenu& menu, const OpenRecentFile& open);

// "Open Recent": up to ten projects, newest first, titled without their extension; with none
// the disabled text "No Recent Projects".
QMenu* appendOpenRecentMenu(QMenu& menu, const OpenRecentFile& open);

} // namespace frambolt
