#pragma once

// The administrator's publishing command of the running application: checks rights and the
// typed values, takes the signing key from the Secret Service, publishes through the
// cloud's ReleasePublisher, then reads the release list again so the updates window shows
// the new release. A release that was published is reported as published, with a warning
// when the list could not be refreshed.
//
// Thread contract: main thread only. Every collaborator outlives this object.

#include "app/model/updates/app_updates.h"
#include "cloud/account_model.h"
#include "cloud/release/release_publisher.h"

#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

namespace frambolt {

class AppLog;
class SecretStore;
class ToastPresenter;

// What the form submits, as typed.
struct ReleasePublishingInput {
    QString version;
    QString buildNumber;
    QString title;
    QString changelog;
    std::optional<QString> assetPath;
    std::optional<QString> packagePath;
};

using ReleasePublishingResult = std::expected<ReleasePublishOutcome, ReleasePublishFailure>;

ReleasePublishFailure publishFailureOf(const ReleasePublishError& error);

class ReleasePublishing : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        AppUpdates& updates;
        ReleaseObservation& releases;
        AppLog& log;
        SecretStore& secrets;
        std::function<bool()> hasAdminAccess;
        std::function<std::optional<FramboltAuthenticatedUser>()> user;
        // The publisher of the configured cloud project; null without one.
        std::function<ReleasePublisher*()> publisher;
        std::function<void(const QString& message)> toast;
    };

    explicit ReleasePublishing(Collaborators collaborators, QObject* parent = nullptr);

    bool hasAdminAccess() const;
    bool isPublishing() const { return m_publishing; }
    void publish(const ReleasePublishingInput& input,
                 std::function<void(ReleasePublishingResult)> done);
    void regenerateFeed(std::function<void(std::expected<void, ReleasePublishFailure>)> done);

    bool hasSigningKey() const;
    // Stores the PEM file's Ed25519 key in the Secret Service; the error says why not. The
    // file itself is left to the administrator.
    std::expected<void, QString> importSigningKey(const QString& pemPath);

signals:
    void publishingChanged();

private:
    void refreshReleaseList(ReleasePublishOutcome outcome,
                            std::function<void(ReleasePublishingResult)> done);
    void setPublishing(bool publishing);

    Collaborators m_collaborators;
    bool m_publishing = false;
};

} // namespace frambolt
