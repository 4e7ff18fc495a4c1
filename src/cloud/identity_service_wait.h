#pragma once

// Waiting for an identity emulator before a request goes to it.
//
// The local emulator that scripts/with-local-accounts starts beside the application listens
// some seconds after the application started, and for a moment after that it answers as if
// it held no accounts, while it loads the stored ones: an answer then is no answer about the
// account. The script names a file that it creates once the emulator has loaded them
// (FRAMBOLT_AUTH_EMULATOR_READY_FILE); with one, the emulator is the local one, and a
// request waits until the file exists and the port takes a connection, for up to two minutes.
// Any other emulator host is one somebody runs by hand: a request waits only until its port
// takes a connection, and only for a short while.
//
// The probes (a look for the file, a TCP connection) back off from 250 ms to 2 s and are not
// logged. While a request waits, or its answer is slow to come, `notice()` says for what.
//
// The local service's folder (the ready file's) is watched: what the service tells the user
// there (a kept accounts file it could not read and kept aside), and its end, which ends every
// request that waits for it at once instead of at the end of the patience, are its report
// (`serviceReport()`; see local_sign_in_service.h).
//
// Thread contract: main thread only; callbacks run on the main thread.

#include "cloud/identity_error.h"
#include "cloud/local_sign_in_service.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFileSystemWatcher;

namespace frambolt {

class IdentityServiceWait : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(std::expected<void, IdentityError>)>;

    static constexpr std::chrono::milliseconds kLocalPatience{120'000};
    static constexpr std::chrono::milliseconds kOtherHostPatience{15'000};
    static constexpr std::chrono::milliseconds kFirstRetry{250};
    static constexpr std::chrono::milliseconds kLongestRetry{2'000};

    // `host` is "host:port"; `readyFile` the local emulator's ready file, or empty.
    IdentityServiceWait(QString host, QString readyFile, QObject* parent = nullptr);
    ~IdentityServiceWait() override;

    bool isLocal() const { return !m_readyFile.isEmpty(); }
    QString host() const { return m_host; }
    // How long one request waits for the service; tests shorten it.
    void setPatience(std::chrono::milliseconds patience) { m_patience = patience; }
    std::chrono::milliseconds patience() const { return m_patience; }

    // Runs `done` once the emulator can take a request, or, when the patience ran out first,
    // with an error that names the host and what to check. Not run when the object is
    // destroyed first.
    void whenReady(Done done);

    // "Waiting for the sign-in service at <host>…" while a request waits or its answer is
    // slow; none otherwise.
    std::optional<QString> notice() const;
    // A request that went out is slow to be answered: the notice shows until it is released.
    void holdNotice();
    void releaseNotice();

    // The error for a request the emulator took but did not answer (or dropped).
    IdentityError unansweredError() const;

    // What the local sign-in service has to tell the user, or that it has stopped; none for
    // another host, and while the service has nothing to say.
    std::optional<QString> serviceReport() const;

signals:
    void noticeChanged();
    void serviceReportChanged();

private:
    struct Probe;
    void step(const std::shared_ptr<Probe>& probe);
    void retryLater(const std::shared_ptr<Probe>& probe);
    void finish(const std::shared_ptr<Probe>& probe, std::expected<void, IdentityError> result);
    IdentityError notReadyError() const;
    IdentityError endedError() const;
    QString whatToCheck() const;
    // Reads the service folder again; at the service's end the requests that wait fail.
    void refreshService();

    QString m_host;
    QString m_readyFile;
    std::chrono::milliseconds m_patience;
    int m_noticeHolds = 0;
    QString m_serviceFolder;
    QFileSystemWatcher* m_serviceWatch = nullptr;
    LocalServiceState m_service;
    // The requests that wait for the service to become ready.
    std::vector<std::weak_ptr<Probe>> m_waiting;
};

} // namespace frambolt
