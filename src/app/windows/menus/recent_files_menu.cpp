/*
 * Turns lists of recent files into menu items. The public functions read the lists, create a
 * submenu or a header in the given menu, and let one shared helper place the items, the "More"
 * submenu and the empty text. They only append: a caller that refills a menu has to remove the
 * earlier items first. New submenus are children of the menu they are added to, so returned
 * pointers last no longer than that menu.
 */
#include "app/windows/menus/recent_files_menu.h"

#include "app/windows/menus/recent_files.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace frambolt {

namespace {

// Makes one clickable file entry. The title is the caller's choice, while the data and tool tip
// always carry the full URL and path, which tells apart files of the same name in different
// folders.
QAction* recentFileItem(QMenu& menu, const QUrl& url, const QString& title,
                        const OpenRecentFile& open)
{
    QAction* item = menu.addAction(title);
    item->setData(url);
    item->setToolTip(url.toLocalFile());
    item->setEnabled(static_cast<bool>(open));
    // Calling an empty std::function throws, so nothing is connected without a handler. The lambda
    // holds copies of `open` and `url`, so the caller's objects may go away after the build;
    // `menu` as context ends the connection when the menu is destroyed.
    if (open)
        QObject::connect(item, &QAction::triggered, &menu, [open, url] { open(url); });
    return item;
}

void disabledText(QMenu& menu, const QString& text)
{
    menu.addAction(text)->setEnabled(false);
}

// Splits the list at two limits. With 30 URLs, indexes 0 to 4 go straight into the menu, 5 to 23
// into "More", and the last six are not shown. With exactly five there is no "More".
void appendRecentItems(QMenu& items, const std::vector<QUrl>& urls, const QString& emptyState,
                       const OpenRecentFile& open)
{
    const auto fileName = [](const QUrl& url) { return QFileInfo(url.toLocalFile()).fileName(); };
    const std::size_t shown = std::min<std::size_t>(urls.size(), RecentFiles::previewLimit);
    for (std::size_t i = 0; i < shown; ++i)
        recentFileItem(items, urls[i], fileName(urls[i]), open);
    if (urls.empty())
        disabledText(items, emptyState);
    if (urls.size() > static_cast<std::size_t>(RecentFiles::previewLimit)) {
        QMenu* more = items.addMenu(QStringLiteral("More"));
        // Tool tips are off by default in a QMenu and are set per menu, so the nested one needs
        // its own call.
        more->setToolTipsVisible(true);
        const std::size_t end = std::min<std::size_t>(urls.size(), RecentFiles::expandedLimit);
        for (std::size_t i = RecentFiles::previewLimit; i < end; ++i)
            recentFileItem(*more, urls[i], fileName(urls[i]), open);
    }
}

} // namespace

// Gives the section a menu of its own, so its tool tip setting leaves `menu` untouched.
QMenu* appendRecentSection(QMenu& menu, const QString& title, const std::vector<QUrl>& urls,
                           const QString& emptyState, const OpenRecentFile& open)
{
    QMenu* section = menu.addMenu(title);
    section->setToolTipsVisible(true);
    appendRecentItems(*section, urls, emptyState, open);
    return section;
}

void appendRecentInlineSection(QMenu& menu, const QString& title, const std::vector<QUrl>& urls,
                               const QString& emptyState, const OpenRecentFile& open)
{
    // Applies to the whole of `menu`, including items that other code puts there.
    menu.setToolTipsVisible(true);
    menu.addSection(title);
    appendRecentItems(menu, urls, emptyState, open);
}

void appendRecentFilesSections(QMenu& menu, const OpenRecentFile& open)
{
    // Both listings scan the disk synchronously, so opening the menu waits for them. One capture
    // scan serves the video and the image section.
    const std::vector<QUrl> projects = RecentFiles::latestProjectURLs(RecentFiles::expandedLimit);
    const RecentCaptures captures = RecentFiles::latestCaptureURLs(RecentFiles::expandedLimit);
    appendRecentInlineSection(menu, QStringLiteral("Recent Projects"), projects,
                              QStringLiteral("No recent projects"), open);
    appendRecentInlineSection(menu, QStringLiteral("Recent Video Captures"), captures.videos,
                              QStringLiteral("No recent video captures"), open);
    appendRecentInlineSection(menu, QStringLiteral("Recent Image Captures"), captures.images,
                              QStringLiteral("No recent image captures"), open);
}

// Differs from the inline variant only in nesting: each list becomes a submenu, adding exactly
// three entries to `menu` however many files there are.
void appendRecentFilesMenus(QMenu& menu, const OpenRecentFile& open)
{
    const std::vector<QUrl> projects = RecentFiles::latestProjectURLs(RecentFiles::expandedLimit);
    const RecentCaptures captures = RecentFiles::latestCaptureURLs(RecentFiles::expandedLimit);
    appendRecentSection(menu, QStringLiteral("Recent Projects"), projects,
                        QStringLiteral("No recent projects"), open);
    appendRecentSection(menu, QStringLiteral("Recent Video Captures"), captures.videos,
                        QStringLiteral("No recent video captures"), open);
    appendRecentSection(menu, QStringLiteral("Recent Image Captures"), captures.images,
                        QStringLiteral("No recent image captures"), open);
}

QMenu* appendOpenRecentMenu(QMenu& menu, const OpenRecentFile& open)
{
    QMenu* recent = menu.addMenu(QStringLiteral("Open Recent"));
    recent->setToolTipsVisible(true);
    // At most ten entries are requested, and all are listed directly with no "More" submenu.
    const std::vector<QUrl> projects = RecentFiles::latestProjectURLs(RecentFiles::openRecentLimit);
    if (projects.empty())
        disabledText(*recent, QStringLiteral("No Recent Projects"));
    // completeBaseName drops only the last extension, so "demo.v2.zel" is shown as "demo.v2".
    for (const QUrl& url : projects)
        recentFileItem(*recent, url, QFileInfo(url.toLocalFile()).completeBaseName(), open);
    return recent;
}

} // namespace frambolt
