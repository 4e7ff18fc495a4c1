/*
 * Builds the ordered list of existing resource folders from a search context and looks names up in
 * it. Bundles come before loose roots in each lookup, so an installed file wins over one of the
 * same name in a source tree. The context is passed in by value of its folders, which lets a
 * caller search a layout other than that of the running process.
 */
#include "app/services/resource_locator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace frambolt {

namespace {

const QString kPackageName = QStringLiteral("Frambolt_Frambolt.bundle");

// Purely textual: "/opt/app/bin/../share" becomes "/opt/app/share", but symbolic links are not
// resolved, so two links to one folder count as different.
QString cleaned(const QString& path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

void addExistingOnce(QStringList& list, const QString& path)
{
    const QString clean = cleaned(path);
    if (QFileInfo(clean).isDir() && !list.contains(clean))
        list.append(clean);
}

QString fileName(const QString& name, const QString& extension)
{
    return name + QLatin1Char('.') + extension;
}

} // namespace

ResourceSearchContext ResourceSearchContext::current()
{
    ResourceSearchContext context;
    // Qt knows this folder only once a QCoreApplication exists; before that it is empty and no
    // bundles are found.
    context.applicationDir = QCoreApplication::applicationDirPath();
    // The build tree stages the resources as an installation has them, so a running build
    // names no source tree of its own.
#ifdef NDEBUG
    context.developerBuild = false;
#else
    context.developerBuild = true;
#endif
    return context;
}

namespace FramboltResourceLocator {

QStringList candidateResourceBundles(const ResourceSearchContext& context)
{
    QStringList bundles;
    // An empty path would make QDir mean the current directory, which must not be searched.
    if (context.applicationDir.isEmpty())
        return bundles;
    const QDir appDir(context.applicationDir);
    const QString mainResources = appDir.filePath(QStringLiteral("../share/frambolt/resources"));
    addExistingOnce(bundles, mainResources);
    addExistingOnce(bundles, QDir(mainResources).filePath(kPackageName));
    addExistingOnce(bundles, appDir.filePath(QStringLiteral("../") + kPackageName));
    addExistingOnce(bundles, appDir.filePath(kPackageName));
    return bundles;
}

QStringList candidateLooseResourceRoots(const ResourceSearchContext& context)
{
    QStringList roots;
    // The same guard against the current directory applies to an empty source tree.
    if (!context.developerBuild || context.sourceTreeDir.isEmpty())
        return roots;
    const QDir tree(context.sourceTreeDir);
    for (const char* relative : {"resources", "Sources/Frambolt/Resources", "App/Resources"})
        addExistingOnce(roots, tree.filePath(QLatin1String(relative)));
    return roots;
}

QStringList resourceRoots(const ResourceSearchContext& context)
{
    return candidateResourceBundles(context) + candidateLooseResourceRoots(context);
}

std::optional<QUrl> resourceURL(const QString& name, const QString& extension,
                                const std::optional<QString>& subdirectory,
                                const ResourceSearchContext& context)
{
    QStringList roots = candidateResourceBundles(context);
    roots += candidateLooseResourceRoots(context);
    for (const QString& root : roots) {
        QDir dir(root);
        // An empty subdirectory counts as none, so the root itself is searched.
        if (subdirectory && !subdirectory->isEmpty())
            dir.setPath(dir.filePath(*subdirectory));
        // The dot is added here, so the extension comes without one: "logo" and "png" give
        // "logo.png".
        const QString path = dir.filePath(fileName(name, extension));
        // A folder of that name does not count, and the search moves on to the next root.
        if (QFileInfo(path).isFile())
            return QUrl::fromLocalFile(path);
    }
    return std::nullopt;
}

QList<QUrl> candidateResourceDirectories(const QString& name, const ResourceSearchContext& context)
{
    QStringList roots = candidateResourceBundles(context);
    roots += candidateLooseResourceRoots(context);
    QList<QUrl> result;
    QStringList seen;
    for (const QString& root : roots) {
        const QString path = QDir(root).filePath(name);
        const QString clean = cleaned(path);
        // An absolute name gives the same path under every root and is listed once. The comparison
        // uses the cleaned path, while the result keeps the path as joined.
        if (seen.contains(clean))
            continue;
        seen.append(clean);
        result.append(QUrl::fromLocalFile(path));
    }
    return result;
}

} // namespace FramboltResourceLocator

} // namespace frambolt
