#include "cloud/identity_service_wait.h"

#include "cloud/cloud_log.h"
#include "core/main_thread_check.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace frambolt {

namespace {

// How long one connection probe may take; a host that drops the connection attempt costs
// this much of the patience per probe.
constexpr std::chrono::milliseconds kConnectLimit{3'000};

QString durationText(std::chrono::milliseconds span)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span).count();
    if (seconds >= 120 && seconds % 60 == 0)
        return QStringLiteral("%1 minutes").arg(seconds / 60);
    if (seconds == 1)
        return QStringLiteral("1 second");
    return QStringLiteral("%1 seconds").arg(std::max<qint64>(seconds, 1));
}

} // namespace

struct IdentityServiceWait::Probe {
    Done done;
    QDeadlineTimer patience;
    std::chrono::milliseconds nextRetry = kFirstRetry;
    bool holdsNotice = false;
};

IdentityServiceWait::IdentityServiceWait(QString host, QString readyFile, QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_readyFile(std::move(readyFile)),
      m_patience(isLocal() ? kLocalPatience : kOtherHostPatience)
{
    if (!isLocal())
        return;
    m_serviceFolder = QFileInfo(m_readyFile).absolutePath();
    m_serviceWatch = new QFileSystemWatcher(this);
    // The service writes its files whole under another name and renames them into place, and
    // removes them: changes of the folder's entries.
    connect(m_serviceWatch, &QFileSystemWatcher::directoryChanged, this,
            &IdentityServiceWait::refreshService);
    refreshService();
}

IdentityServiceWait::~IdentityServiceWait() = default;

void IdentityServiceWait::whenReady(Done done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto probe = std::make_shared<Probe>();
    probe->done = std::move(done);
    probe->patience = QDeadlineTimer(m_patience);
    step(probe);
}

void IdentityServiceWait::step(const std::shared_ptr<Probe>& probe)
{
    if (!probe->done)
        return; // ended meanwhile with the service
    if (isLocal()) {
        refreshService();
        if (!probe->done)
            return;
        if (m_service.ended) {
            finish(probe, std::unexpected(endedError()));
            return;
        }
    }
    if (probe->patience.hasExpired()) {
        const IdentityError error = notReadyError();
        qCWarning(lcCloud).noquote() << error.message;
        finish(probe, std::unexpected(error));
        return;
    }
    if (isLocal() && !QFileInfo::exists(m_readyFile)) {
        retryLater(probe);
        return;
    }
    const QUrl address(QStringLiteral("http://") + m_host);
    auto* socket = new QTcpSocket(this);
    auto settled = std::make_shared<bool>(false);
    connect(socket, &QTcpSocket::connected, this, [this, probe, socket, settled] {
        if (std::exchange(*settled, true))
            return;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        finish(probe, {});
    });
    // A refusal, a host that cannot be found, or no answer within the limit.
    const auto failed = [this, probe, socket, settled] {
        if (std::exchange(*settled, true))
            return;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        retryLater(probe);
    };
    connect(socket, &QTcpSocket::errorOccurred, this, failed);
    const auto limit = std::min<qint64>(kConnectLimit.count(), probe->patience.remainingTime());
    auto* limitTimer = new QTimer(socket);
    limitTimer->setSingleShot(true);
    connect(limitTimer, &QTimer::timeout, this, failed);
    limitTimer->start(static_cast<int>(std::max<qint64>(limit, 1)));
    socket->connectToHost(address.host(), static_cast<quint16>(address.port(80)));
}

void IdentityServiceWait::retryLater(const std::shared_ptr<Probe>& probe)
{
    if (!probe->holdsNotice) {
        // Once per request that waits; the probes themselves are not logged.
        qCInfo(lcCloud).noquote() << QStringLiteral("Waiting for the sign-in service at %1%2")
                                         .arg(m_host, isLocal()
                                                          ? QStringLiteral(
                                                                " (the local emulator, until it is "
                                                                "ready)")
                                                          : QString());
        probe->holdsNotice = true;
        holdNotice();
        std::erase_if(m_waiting, [](const std::weak_ptr<Probe>& p) { return p.expired(); });
        m_waiting.push_back(probe);
    }
    const auto delay = std::min<qint64>(probe->nextRetry.count(),
                                        std::max<qint64>(probe->patience.remainingTime(), 0));
    probe->nextRetry = std::min(probe->nextRetry * 2, kLongestRetry);
    QTimer::singleShot(delay, this, [this, probe] { step(probe); });
}

void IdentityServiceWait::finish(const std::shared_ptr<Probe>& probe,
                                 std::expected<void, IdentityError> result)
{
    if (probe->holdsNotice) {
        probe->holdsNotice = false;
        releaseNotice();
    }
    if (auto done = std::exchange(probe->done, nullptr))
        done(std::move(result));
}

std::optional<QString> IdentityServiceWait::notice() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_noticeHolds == 0)
        return std::nullopt;
    return QStringLiteral("Waiting for the sign-in service at %1…").arg(m_host);
}

void IdentityServiceWait::holdNotice()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_noticeHolds++ == 0)
        emit noticeChanged();
}

void IdentityServiceWait::releaseNotice()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_noticeHolds > 0 && --m_noticeHolds == 0)
        emit noticeChanged();
}

QString IdentityServiceWait::whatToCheck() const
{
    // The local service writes its messages beside its ready file.
    if (isLocal())
        return QStringLiteral("Check the local identity emulator's messages in %1; starting "
                              "Frambolt again starts the emulator again.")
            .arg(QFileInfo(m_readyFile).dir().filePath(QStringLiteral("service.log")));
    return QStringLiteral("Check that an identity emulator runs at %1, the address "
                          "FIREBASE_AUTH_EMULATOR_HOST names.")
        .arg(m_host);
}

IdentityError IdentityServiceWait::notReadyError() const
{
    const QString what = isLocal() ? QStringLiteral("The local sign-in service at %1 was not "
                                                    "ready within %2.")
                                   : QStringLiteral("The sign-in service at %1 did not answer "
                                                    "within %2.");
    return IdentityError{IdentityError::networkErrorCode,
                         what.arg(m_host, durationText(m_patience)) + QLatin1Char(' ') +
                             whatToCheck(),
                         {}};
}

void IdentityServiceWait::refreshService()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    LocalServiceState state = readLocalServiceState(m_serviceFolder, m_host);
    // Watched from when it is there.
    if (m_serviceWatch->directories().isEmpty() && QFileInfo(m_serviceFolder).isDir())
        m_serviceWatch->addPath(m_serviceFolder);
    if (state == m_service)
        return;
    const bool endsNow = state.ended && !m_service.ended;
    if (state.notice && state.notice != m_service.notice)
        qCInfo(lcCloud).noquote() << QStringLiteral("The local sign-in service says: ") +
                                         *state.notice;
    m_service = std::move(state);
    if (endsNow) {
        const IdentityError error = endedError();
        qCWarning(lcCloud).noquote() << error.message;
        for (const auto& waiting : std::exchange(m_waiting, {}))
            if (auto probe = waiting.lock())
                finish(probe, std::unexpected(error));
    }
    emit serviceReportChanged();
}

std::optional<QString> IdentityServiceWait::serviceReport() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_service.ended)
        return endedError().message;
    return m_service.notice;
}

IdentityError IdentityServiceWait::endedError() const
{
    const QString what = QStringLiteral("The local sign-in service has stopped, so Frambolt "
                                        "cannot sign you in now.");
    const QString why = m_service.notice.value_or(
        QStringLiteral("Its messages are in %1; closing every Frambolt "
                       "and starting it again starts the service "
                       "again.")
            .arg(QDir(m_serviceFolder).filePath(QStringLiteral("service.log"))));
    return IdentityError{IdentityError::networkErrorCode, what + QLatin1Char(' ') + why, {}};
}

IdentityError IdentityServiceWait::unansweredError() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return IdentityError{IdentityError::networkErrorCode,
                         QStringLiteral("The sign-in service at %1 did not answer. ").arg(m_host) +
                             whatToCheck(),
                         {}};
}

} // namespace frambolt
