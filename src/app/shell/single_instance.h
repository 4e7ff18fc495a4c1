#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;

namespace frambolt {

// One running copy per user. The first process listens on a per-user local socket; a later
// launch hands its file arguments to it over that socket and exits. Nothing is ever killed:
// a newer copy may only ask the running one to quit, and the running one may refuse.
//
// Thread contract: main thread only.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role { primary, secondary, failed };
    enum class QuitAnswer { quitting, refused, noAnswer };

    // `serverName` defaults to a name unique to this user.
    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultServerName();

    // Becomes the primary copy when no other copy answers; otherwise hands `files` (absolute
    // paths) to the running copy and reports `secondary`.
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
    void handleConnection();
    bool sendMessage(const QByteArray& message, QByteArray* reply, int timeoutMs);

    QString m_serverName;
    std::unique_ptr<QLocalServer> m_server;
    std::function<bool()> m_mayQuit;
};

} // namespace frambolt
