#pragma once

// The application's publishing side, alive as long as the application: the publishing
// command with its cloud publisher, and a fresh form for every opening of the updates
// window (a publication keeps running when the window closes).
//
// Thread contract: main thread only. The parts outlive this object.

#include "app/flows/updates/publishing/cloud_release_publisher.h"
#include "app/flows/updates/publishing/release_publishing.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace frambolt {

class AccountSession;
class AppLog;
class AppUpdates;
class SecretStore;
class AuthStateSource;
class ReleaseObservation;
class ToastPresenter;

// What publishing reads and drives: the running version and the releases on offer, the
// signed-in admin, the log, the stored signing key, and the services (the cloud sign-in the
// publisher works under, the update service, the toasts).
struct ReleasePublishingParts {
    AppUpdates& updates;
    AccountSession& session;
    AppLog& log;
    SecretStore& secrets;
    AuthStateSource& auth;
    ReleaseObservation& releases;
    ToastPresenter& toasts;
};

class ReleasePublishingHost : public QObject {
    Q_OBJECT
public:
    ReleasePublishingHost(ReleasePublishingParts parts, std::function<bool()> isInstallingUpdate,
                          QObject* parent = nullptr);
    ~ReleasePublishingHost() override;

    ReleasePublishing& publishing() { return *m_publishing; }
    // A new form, seeded from the checkout once its template is computed.
    QWidget* makeSection();

private:
    ReleasePublishingParts m_parts;
    std::function<bool()> m_isInstallingUpdate;
    std::unique_ptr<CloudReleasePublisher> m_cloud;
    std::unique_ptr<ReleasePublishing> m_publishing;
};

} // namespace frambolt
