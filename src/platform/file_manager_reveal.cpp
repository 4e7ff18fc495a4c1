#include "platform/file_manager_reveal.h"

#include "platform/folder_handler.h"
#include "platform/platform_log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QProcess>

namespace frambolt {

namespace {

// How long a request waits for the file manager's answer, in milliseconds.
constexpr int kFileManagerTimeoutMs = 3000;

QDBusMessage fileManagerCall(const QString& method, const QStringList& urls)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                       QStringLiteral("org.freedesktop.FileManager1"), method);
    call << urls << QString();
    return call;
}

// Asks the session's file manager to show `urls` through `method` ("ShowItems", "ShowFolders")
// without waiting: `done` runs on `context`'s thread with true when it did, false when none is
// on the bus, it refuses or it does not answer in time; never once `context` is destroyed.
void askFileManagerAsync(const QString& method, const QStringList& urls, QObject* context,
                         std::function<void(bool)> done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(false);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(
        bus.asyncCall(fileManagerCall(method, urls), kFileManagerTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, done = std::move(done)] {
                         watcher->deleteLater();
                         done(!watcher->isError());
                     });
}

// Opens `folder` with the desktop's folder handler, the file manager having declined.
bool openFolderWithHandler(const QString& folder)
{
    const std::optional<FolderHandler> handler = folderHandler(folder);
    if (!handler) {
        qCInfo(lcPlatform) << "No file manager opens folders on this desktop";
        return false;
    }
    if (!QProcess::startDetached(handler->program, handler->arguments)) {
        qCWarning(lcPlatform) << "The folder handler could not be started:" << handler->desktopFile;
        return false;
    }
    return true;
}

} // namespace

void openFolderInFileManagerAsync(const QString& folder, QObject* context,
                                  std::function<void(bool)> done)
{
    askFileManagerAsync(QStringLiteral("ShowFolders"),
                        {QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded)}, context,
                        [folder, done = std::move(done)](bool opened) {
                            done(opened || openFolderWithHandler(folder));
                        });
}

void revealInFileManagerAsync(const QUrl& file, QObject* context, std::function<void(bool)> done)
{
    const QString folder = QFileInfo(file.toLocalFile()).absolutePath();
    // The answer arrives only while `context` lives, so the second request may use it.
    askFileManagerAsync(QStringLiteral("ShowItems"), {file.toString(QUrl::FullyEncoded)}, context,
                        [context, folder, done = std::move(done)](bool shown) mutable {
                            if (shown)
                                done(true);
                            else
                                openFolderInFileManagerAsync(folder, context, std::move(done));
                        });
}

} // namespace frambolt
