#include "platform/file_manager_reveal.h"

#include "platform/folder_handler.h"
#include "platform/platform_log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>

namespace frambolt {

namespace {

// Asks the session's file manager to show `urls` through `method` ("ShowItems",
// "ShowFolders"); false when none is on the bus or it refuses.
bool askFileManager(const QString& method, const QStringList& urls)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                       QStringLiteral("org.freedesktop.FileManager1"), method);
    call << urls << QString();
    // Where no file manager is registered the bus answers at once with an error.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

bool openFolderInFileManager(const QString& folder)
{
    if (askFileManager(QStringLiteral("ShowFolders"),
                       {QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded)}))
        return true;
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

bool revealInFileManager(const QUrl& file)
{
    if (askFileManager(QStringLiteral("ShowItems"), {file.toString(QUrl::FullyEncoded)}))
        return true;
    return openFolderInFileManager(QFileInfo(file.toLocalFile()).absolutePath());
}

} // namespace frambolt
