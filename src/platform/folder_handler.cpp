/*
 * Works out which installed program should open a given folder, and with which arguments, from the
 * desktop's association files. searchFolders() turns the environment into two ordered lists of
 * places, readGroup() pulls single groups out of the key files found there, and folderHandler()
 * gathers candidate ids from them in order of preference. Each candidate is then resolved to its
 * desktop entry and its command line, and the first that passes every check wins. Nothing is
 * cached, so each call reads the files again.
 */
#include "platform/folder_handler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <QUrl>

#include <map>

namespace frambolt {

namespace {

// Serves as the key in both mimeapps.list and mimeinfo.cache, whose lines map a type to a list of
// desktop ids.
const QString kFolderType = QStringLiteral("inode/directory");

// The key = value lines of one [group] of a freedesktop.org key file.
std::map<QString, QString> readGroup(const QString& path, const QString& group)
{
    std::map<QString, QString> values;
    QFile file(path);
    // A file that cannot be opened counts as one without entries; most places on the search path
    // need not exist.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QTextStream in(&file);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // The whole line must match, so "[Desktop Action new]" ends "[Desktop Entry]" and its
            // own Exec line is not taken for the entry's.
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        // Only the first "=" separates, so "Exec=app --mode=x" gives the value "app --mode=x". A
        // line that starts with "=" has no key and is dropped. emplace() keeps the first value
        // when a key occurs twice.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inGroup && equals > 0)
            values.emplace(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return values;
}

// Splits a value such as "a.desktop;b.desktop;" into two ids; the empty part after the last
// semicolon is dropped. A missing key gives an empty list.
QStringList listValue(const std::map<QString, QString>& group, const QString& key)
{
    const auto it = group.find(key);
    return it == group.end() ? QStringList()
                             : it->second.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QStringList pathList(const QProcessEnvironment& environment, const QString& name,
                     const QString& fallback)
{
    const QString value = environment.value(name);
    // A variable that is set but empty counts as unset, so the fallback applies to both.
    return (value.isEmpty() ? fallback : value).split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

struct SearchFolders {
    QStringList mimeAppsLists;   // in the order they are consulted
    QStringList applicationDirs; // where desktop entries and mimeinfo.cache live
};

SearchFolders searchFolders(const QProcessEnvironment& environment)
{
    const QString home = environment.value(QStringLiteral("HOME"), QDir::homePath());
    QString configHome = environment.value(QStringLiteral("XDG_CONFIG_HOME"));
    if (configHome.isEmpty())
        configHome = home + QStringLiteral("/.config");
    QString dataHome = environment.value(QStringLiteral("XDG_DATA_HOME"));
    if (dataHome.isEmpty())
        dataHome = home + QStringLiteral("/.local/share");
    const QStringList configDirs =
        pathList(environment, QStringLiteral("XDG_CONFIG_DIRS"), QStringLiteral("/etc/xdg"));
    const QStringList dataDirs = pathList(environment, QStringLiteral("XDG_DATA_DIRS"),
                                          QStringLiteral("/usr/local/share:/usr/share"));
    // Lowercased because the desktop's name becomes part of a file name: "One:Two" asks for
    // one-mimeapps.list, then two-mimeapps.list.
    const QStringList desktops = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"))
                                     .toLower()
                                     .split(QLatin1Char(':'), Qt::SkipEmptyParts);

    SearchFolders folders;
    // Within one folder the lists made for the running desktop come before the general one, so
    // they win.
    const auto addLists = [&](const QString& folder) {
        for (const QString& desktop : desktops)
            folders.mimeAppsLists << folder + QLatin1Char('/') + desktop +
                                         QStringLiteral("-mimeapps.list");
        folders.mimeAppsLists << folder + QStringLiteral("/mimeapps.list");
    };
    // The order of these calls is the order of preference: the user's configuration, the system's
    // configuration, then the application folders, with the user's data folder ahead of the
    // system's.
    addLists(configHome);
    for (const QString& dir : configDirs)
        addLists(dir);
    folders.applicationDirs << dataHome + QStringLiteral("/applications");
    for (const QString& dir : dataDirs)
        folders.applicationDirs << dir + QStringLiteral("/applications");
    for (const QString& dir : folders.applicationDirs)
        addLists(dir);
    return folders;
}

// The path of the desktop entry with the id `id` ("org.example.Files.desktop"); a "-" in the
// id may stand for a subfolder.
QString desktopEntryPath(const QString& id, const QStringList& applicationDirs)
{
    // A folder is tried with every spelling of the id before the next one is looked at, so an
    // entry in the user's folder hides a system entry with the same id.
    for (const QString& dir : applicationDirs) {
        QString relative = id;
        while (true) {
            const QString path = dir + QLatin1Char('/') + relative;
            if (QFileInfo(path).isFile())
                return path;
            // Dashes turn into slashes from the left and stay turned: "a-b-c.desktop" is tried as
            // is, then as "a/b-c.desktop", then as "a/b/c.desktop".
            const qsizetype dash = relative.indexOf(QLatin1Char('-'));
            if (dash < 0)
                break;
            relative[dash] = QLatin1Char('/');
        }
    }
    return {};
}

// The entry's Exec line with its field codes filled in for `folder`; none when the line is
// missing or empty.
std::optional<QStringList> commandLine(const QString& exec, const QString& folder)
{
    // Splitting comes before filling in, so a folder with spaces in its path stays one argument.
    const QStringList words = QProcess::splitCommand(exec);
    if (words.isEmpty())
        return std::nullopt;
    QStringList command;
    bool filled = false;
    for (const QString& word : words) {
        if (word == QLatin1String("%f") || word == QLatin1String("%F")) {
            command << folder;
            filled = true;
        } else if (word == QLatin1String("%u") || word == QLatin1String("%U")) {
            command << QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded);
            filled = true;
        } else if (word.size() == 2 && word.startsWith(QLatin1Char('%'))) {
            continue; // %i, %c, %k and the deprecated codes stand for nothing here
        } else {
            QString plain = word;
            command << plain.replace(QStringLiteral("%%"), QStringLiteral("%"));
        }
    }
    // An Exec line without a file or URL code still gets the folder, as its last argument. This
    // also means the command is never empty here, which folderHandler() needs to take its first
    // word.
    if (!filled)
        command << folder;
    return command;
}

} // namespace

bool isWebBrowserEntry(const QStringList& categories, const QStringList& mimeTypes)
{
    if (categories.contains(QStringLiteral("WebBrowser")))
        return true;
    // One of these types is enough, so an application that handles folders and also lists
    // text/html is passed over too.
    for (const char* type : {"x-scheme-handler/http", "x-scheme-handler/https", "text/html"})
        if (mimeTypes.contains(QLatin1String(type)))
            return true;
    return false;
}

std::optional<FolderHandler> folderHandler(const QString& folder,
                                           const QProcessEnvironment& environment)
{
    const SearchFolders folders = searchFolders(environment);
    // Candidates in order of preference: the defaults, then the added associations, then
    // every installed application that declares folders; removed associations never count.
    QStringList candidates;
    QStringList removed;
    // The group is the outer loop, so a default from the last list still comes before an added
    // association from the first.
    for (const char* group : {"Default Applications", "Added Associations"}) {
        for (const QString& list : folders.mimeAppsLists) {
            const auto values = readGroup(list, QLatin1String(group));
            candidates << listValue(values, kFolderType);
            if (QLatin1String(group) == QLatin1String("Added Associations"))
                removed << listValue(readGroup(list, QStringLiteral("Removed Associations")),
                                     kFolderType);
        }
    }
    for (const QString& dir : folders.applicationDirs)
        candidates << listValue(
            readGroup(dir + QStringLiteral("/mimeinfo.cache"), QStringLiteral("MIME Cache")),
            kFolderType);
    // Keeps the first occurrence of each id, so the order of preference holds and no entry is
    // examined twice.
    candidates.removeDuplicates();
    for (const QString& id : candidates) {
        if (removed.contains(id))
            continue;
        const QString path = desktopEntryPath(id, folders.applicationDirs);
        // An association can outlive its application; an id without a desktop entry gives way to
        // the next candidate.
        if (path.isEmpty())
            continue;
        const auto entry = readGroup(path, QStringLiteral("Desktop Entry"));
        const auto value = [&](const char* key) {
            const auto it = entry.find(QLatin1String(key));
            return it == entry.end() ? QString() : it->second;
        };
        if (value("Hidden") == QLatin1String("true") ||
            isWebBrowserEntry(listValue(entry, QStringLiteral("Categories")),
                              listValue(entry, QStringLiteral("MimeType"))))
            continue;
        // A missing Exec key arrives as an empty string, for which commandLine() gives none.
        const std::optional<QStringList> command = commandLine(value("Exec"), folder);
        if (!command)
            continue;
        return FolderHandler{path, command->first(), command->mid(1)};
    }
    return std::nullopt;
}

} // namespace frambolt
