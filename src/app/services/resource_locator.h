#pragma once

// Where the application's shipped resources are found (logos, fonts and notices, sounds,
// artwork folders, cover styles, the assistant's knowledge base).
//
// Search order, each folder once (compared by cleaned absolute path) and only when it
// exists:
//   1. the installed resource folder, <application dir>/../share/frambolt/resources;
//   2. resource packages named "Frambolt_Frambolt.bundle": inside that folder, beside the
//      application folder, beside the executable;
//   3. developer builds given a source tree only: loose roots in it, "resources",
//      "Sources/Frambolt/Resources", "App/Resources".
// A build tree stages the resources in the installed layout (<build>/bin/frambolt beside
// <build>/share/frambolt/resources), so builds of every configuration find them by rule 1.
// No build reads resources from the directory it was started in, so a file planted there
// can never stand in for a shipped one.
// Nothing is cached; every call looks again. Any thread.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace frambolt {

struct ResourceSearchContext {
    QString applicationDir; // folder of the executable
    QString sourceTreeDir;  // a checkout to read loose resources from; none for this process
    bool developerBuild = false;

    // This process: its executable's folder and its build kind (a build without NDEBUG is a
    // developer build).
    static ResourceSearchContext current();
};

namespace FramboltResourceLocator {

// The resource folders of the installed application and of the resource packages, in
// search order.
QStringList
candidateResourceBundles(const ResourceSearchContext& context = ResourceSearchContext::current());

// The loose roots of a developer build (empty otherwise).
QStringList candidateLooseResourceRoots(
    const ResourceSearchContext& context = ResourceSearchContext::current());

// Every resource root in search order: the bundles, then the loose roots.
QStringList resourceRoots(const ResourceSearchContext& context = ResourceSearchContext::current());

// The first existing file "<name>.<extension>" (in `subdirectory` when given).
std::optional<QUrl>
resourceURL(const QString& name, const QString& extension,
            const std::optional<QString>& subdirectory = std::nullopt,
            const ResourceSearchContext& context = ResourceSearchContext::current());

// Every candidate folder of that name, existing or not, bundles first, then loose roots.
QList<QUrl> candidateResourceDirectories(
    const QString& name, const ResourceSearchContext& context = ResourceSearchContext::current());

} // namespace FramboltResourceLocator

} // namespace frambolt
