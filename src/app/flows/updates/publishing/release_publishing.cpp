/*
 * Runs a release from the typed form values to the refreshed release list. publish checks its
 * preconditions, raises the publishing flag and starts the upload; on success refreshReleaseList
 * reads the list again, and only then is the flag lowered and the result reported. The flag thus
 * spans both asynchronous steps and turns away a second publish in the meantime. Importing and
 * looking up the signing key go through the same secret name that publish reads.
 */
#include "app/flows/updates/publishing/release_publishing.h"

#include "app/model/log/app_log.h"
#include "cloud/release/release_signing_key.h"
#include "core/main_thread_check.h"
#include "platform/secret_store.h"

#include <QFile>
#include <QPointer>

namespace frambolt {

namespace {

using Kind = UpdateServiceError::Kind;

// For refusals made here, before any request is sent: marked as a service failure, with no
// document status code.
ReleasePublishFailure serviceFailure(Kind kind)
{
    return {true, std::nullopt, UpdateServiceError{kind}.description()};
}

} // namespace

ReleasePublishFailure publishFailureOf(const ReleasePublishError& error)
{
    return {error.serviceError.has_value(), error.documentStatusCode, error.description};
}

ReleasePublishing::ReleasePublishing(Collaborators collaborators, QObject* parent)
    : QObject(parent), m_collaborators(std::move(collaborators))
{
}

bool ReleasePublishing::hasAdminAccess() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A callback that was not set counts as no access.
    return m_collaborators.hasAdminAccess && m_collaborators.hasAdminAccess();
}

void ReleasePublishing::publish(const ReleasePublishingInput& input,
                                std::function<void(ReleasePublishingResult)> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Holds `done` by reference, so it may be used only for the immediate refusals below, before
    // `done` is moved into the publisher's callback.
    const auto fail = [&done](Kind kind) { done(std::unexpected(serviceFailure(kind))); };
    // Tested first, so that a refused second call leaves the running publication and its flag
    // alone.
    if (m_publishing)
        return fail(Kind::publishInProgress);
    if (!hasAdminAccess())
        return fail(Kind::adminRequired);
    if (!input.assetPath || input.assetPath->trimmed().isEmpty())
        return fail(Kind::releaseAssetMissing);
    // Only checks the typed number; the request carries the text as it was entered.
    if (!parsedReleaseBuildNumber(input.buildNumber))
        return fail(Kind::invalidBuildNumber);
    const auto user = m_collaborators.user ? m_collaborators.user() : std::nullopt;
    ReleasePublisher* publisher = m_collaborators.publisher ? m_collaborators.publisher() : nullptr;
    if (!user || !publisher)
        return fail(Kind::firebaseUnavailable);

    ReleasePublishRequest request;
    request.version = input.version;
    request.buildNumber = input.buildNumber;
    request.title = input.title;
    request.changelog = input.changelog;
    request.archivePath = *input.assetPath;
    request.packagePath = input.packagePath;
    request.publisher = {user->uid, user->email, user->displayName};
    // A missing key is passed on as empty bytes and not refused here. Latin-1 mirrors the
    // conversion in importSigningKey, so the stored bytes come back unchanged.
    request.signingKeyPem =
        m_collaborators.secrets.read(releaseSigningKeySecretName).value_or(QString()).toLatin1();
    // Raised before the call, so a publisher that answers at once finds the flag set and can lower
    // it again.
    setPublishing(true);
    // The pointer turns null if this object is destroyed during the upload; the answer is then
    // dropped and `done` is not called.
    publisher->publish(std::move(request), [self = QPointer(this), done = std::move(done)](
                                               ReleasePublishResult result) mutable {
        if (!self)
            return;
        if (!result) {
            // Lowered before `done` runs, so the callback can start another attempt without being
            // told that one is in progress.
            self->setPublishing(false);
            done(std::unexpected(publishFailureOf(result.error())));
            return;
        }
        self->refreshReleaseList(std::move(*result), std::move(done));
    });
}

void ReleasePublishing::refreshReleaseList(ReleasePublishOutcome outcome,
                                           std::function<void(ReleasePublishingResult)> done)
{
    m_collaborators.releases.fetchReleases(12, [self = QPointer(this), outcome = std::move(outcome),
                                                done = std::move(done)](
                                                   ReleaseListResult releases) mutable {
        if (!self)
            return;
        // Refers into `outcome`, so it must not be used after `outcome` is moved into `done`. A
        // warning that came with the outcome is kept in preference to the one about the list.
        const FramboltAppRelease& release = outcome.release;
        const QString label =
            QStringLiteral("v%1 (%2)").arg(release.version).arg(release.buildNumber);
        // The release is published either way; a list that could not be read again
        // only leaves the window showing the previous one.
        if (releases)
            self->m_collaborators.updates.applyObservedAppReleases(std::move(*releases));
        else if (!outcome.warning)
            outcome.warning = publishedButNotRefreshedWarning(release.version, release.buildNumber);
        self->m_collaborators.log.appendLog(QStringLiteral("Published Frambolt release: ") + label);
        if (self->m_collaborators.toast)
            self->m_collaborators.toast(QStringLiteral("Published ") + label);
        self->setPublishing(false);
        done(std::move(outcome));
    });
}

void ReleasePublishing::regenerateFeed(
    std::function<void(std::expected<void, ReleasePublishFailure>)> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ReleasePublisher* publisher = m_collaborators.publisher ? m_collaborators.publisher() : nullptr;
    if (!hasAdminAccess())
        return done(std::unexpected(serviceFailure(Kind::adminRequired)));
    if (!publisher)
        return done(std::unexpected(serviceFailure(Kind::firebaseUnavailable)));
    // The regenerated feed returns the releases itself, so no second read is needed. On failure
    // the displayed releases stay as they were.
    publisher->regenerateFeed(
        [self = QPointer(this), done = std::move(done)](ReleaseFeedResult result) {
            if (!self)
                return;
            if (!result) {
                done(std::unexpected(publishFailureOf(result.error())));
                return;
            }
            self->m_collaborators.updates.applyObservedAppReleases(std::move(*result));
            done({});
        });
}

bool ReleasePublishing::hasSigningKey() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Tells only that a value is stored; it is not parsed here.
    return m_collaborators.secrets.read(releaseSigningKeySecretName).has_value();
}

std::expected<void, QString> ReleasePublishing::importSigningKey(const QString& pemPath)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QFile file(pemPath);
    // Files up to 65536 bytes are accepted. The size is checked before reading, so a wrongly
    // chosen large file is not loaded into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024)
        return std::unexpected(QStringLiteral("The key file could not be read."));
    QByteArray pem = file.readAll();
    // The key is parsed before it is stored, so a file that does not parse leaves the stored key
    // untouched.
    if (const auto key = ReleaseSigningKey::fromPem(pem); !key) {
        pem.fill('\0');
        return std::unexpected(key.error());
    }
    // The conversion must precede the fill below, which overwrites the bytes it reads. The buffer
    // is overwritten whether or not the keyring accepted the key.
    const bool stored =
        m_collaborators.secrets.write(releaseSigningKeySecretName, QString::fromLatin1(pem));
    pem.fill('\0');
    if (!stored)
        return std::unexpected(QStringLiteral("The keyring did not store the signing key."));
    m_collaborators.log.appendLog(QStringLiteral("Imported the release signing key."));
    return {};
}

void ReleasePublishing::setPublishing(bool publishing)
{
    // The signal is sent only on a real change, and after the member is updated, so slots that
    // call isPublishing see the new value.
    if (m_publishing == publishing)
        return;
    m_publishing = publishing;
    emit publishingChanged();
}

} // namespace frambolt
