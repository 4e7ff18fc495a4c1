#pragma once

#include "platform/instance_lock.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;

namespace frambolt {

// One running copy per user. The copy that holds the instance lock (InstanceLock, taken in one
// step, so two launches at once never both get it) is the primary and listens on a local
// socket beside the lock file; a later launch hands its file arguments to it over that socket and
// exits, waiting a few seconds for a primary that has the lock but is not listening yet. Nothing is
// ever killed: a newer copy may only ask the running one to quit, and the running one may
// refuse.
//
// Thread contract: main thread only.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // failed: this copy holds the lock but could not listen (it runs alone, unreachable);
    // unanswered: another copy holds the lock and took no files within the wait.
    enum class Role { primary, secondary, failed, unanswered };
    enum class QuitAnswer { quitting, refused, noAnswer };

    // `serverName` defaults to a name unique to this user; the lock file is named after it
    // (InstanceLock::pathFor). `lock`: the lock for that file when the caller took it earlier
    // (main() does, before anything else starts); else start() makes it.
    explicit SingleInstance(QString serverName = defaultServerName(),
                            std::unique_ptr<InstanceLock> lock = nullptr,
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultServerName();

    // How long a later launch waits for the lock's holder to take its files.
    static constexpr int kHandOverWaitMs = 10000;

    // Becomes the primary copy when it gets the lock; otherwise hands `files` (absolute paths)
    // to the running copy and reports `secondary`, or `unanswered` when that copy took none
    // within kHandOverWaitMs. A copy whose lock file cannot be opened at all falls back to the
    // socket alone.
    Role start(const QStringList& files);
    // Asks the running copy to quit (for a newer copy taking over); waits up to `timeoutMs`.
    QuitAnswer requestQuit(int timeoutMs = 3000);

    // Decides whether this copy agrees to quit when a newer one asks (false while recording
    // or exporting). Defaults to agreeing.
    void setQuitPolicy(std::function<bool()> mayQuit) { m_mayQuit = std::move(mayQuit); }

signals:
    // Files handed over by a later launch, in order.
    void filesReceived(const QStringList& files);
    // A newer copy asked to quit and the policy agreed.
    void quitRequested();

private:
    Role listen();
    void handleConnection();
    bool sendMessage(const QByteArray& message, QByteArray* reply, int timeoutMs);

    QString m_serverName;
    QString m_socketPath;                 // beside the lock file
    std::unique_ptr<InstanceLock> m_lock; // held for as long as this copy is the primary
    std::unique_ptr<QLocalServer> m_server;
    std::function<bool()> m_mayQuit;
};

} // namespace frambolt
