#pragma once

#include <QDBusVirtualObject>
#include <QMutex>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class QDBusConnection;

namespace frambolt::test {

// A file manager that takes the FileManager1 requests on the session bus and never answers
// them, as one that hangs while it starts does. Stands in for a real file manager: none is
// installed here, and a real one that hangs on demand cannot be had.
class SilentFileManager final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override;
    // The methods asked for ("ShowItems", "ShowFolders"), in order.
    QStringList calls() const;

private:
    mutable QMutex m_mutex;
    QStringList m_calls;
};

// A private session bus (a real dbus-daemon) with a `SilentFileManager` on it, reached through
// DBUS_SESSION_BUS_ADDRESS for the life of the object (the previous value comes back
// afterwards). Make it before anything in the process connects to the session bus: the
// process keeps its first session-bus connection.
class SilentFileManagerBus {
public:
    SilentFileManagerBus();
    ~SilentFileManagerBus();
    SilentFileManagerBus(const SilentFileManagerBus&) = delete;
    SilentFileManagerBus& operator=(const SilentFileManagerBus&) = delete;

    bool isRunning() const { return m_running; }
    // What went wrong when it is not running.
    QString error() const { return m_error; }
    const SilentFileManager& fileManager() const { return m_fileManager; }

private:
    bool startBus();
    bool serveFileManager();

    QTemporaryDir m_dir;
    QProcess m_bus;
    QByteArray m_address;
    std::optional<QByteArray> m_saved;
    SilentFileManager m_fileManager;
    bool m_serving = false;
    bool m_running = false;
    QString m_error;
};

} // namespace frambolt::test
