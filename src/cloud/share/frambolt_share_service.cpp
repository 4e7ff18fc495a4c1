/*
 * Runs one share as a chain of callbacks: the preparer makes a copy, the storage client uploads
 * it, and a backend call registers it. `createShare` checks the configuration and the source
 * first, then hands everything the chain needs to a shared `ShareRun`, which each pending callback
 * keeps alive. Every step that ends the share with a result goes through `ShareRun::finish`, which
 * removes the local copy, takes back an uploaded object after a failure and calls the completion.
 * If the HTTP client disappears midway, the run is simply released and its destructor removes the
 * copy.
 */
#include "cloud/share/frambolt_share_service.h"

#include "cloud/cloud_log.h"
#include "cloud/storage_client.h"
#include "core/main_thread_check.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <memory>

namespace frambolt {

namespace {

using ShareError = FramboltShareServiceError;

// In milliseconds, so one minute. It limits both the idle time and the whole duration of the
// registration call, which carries just a small JSON body.
constexpr int shareFunctionTimeoutMs = 60'000;

// One share from its first status text to its result. Owned by the callbacks of the steps
// that run; the copy is deleted when it goes.
struct ShareRun : std::enable_shared_from_this<ShareRun> {
    // Guarded pointer, because `storage` holds a plain reference to the same client: check this
    // one before using either.
    QPointer<HttpClient> http;
    std::unique_ptr<StorageClient> storage;
    QString title;
    QString uid;
    QString idToken;
    QUrl functionsBaseURL;
    FramboltShareService::StatusUpdate status;
    FramboltShareService::Completion done;

    QString shareID;
    QString storagePath;
    std::optional<PreparedShareVideo> copy;
    // Set once the storage has confirmed the object. `finish` relies on it to know whether there
    // is something to delete remotely.
    bool uploaded = false;

    // Covers a run that is dropped without `finish`, for instance when the client goes away and
    // its callbacks are released.
    ~ShareRun()
    {
        if (copy)
            QFile::remove(copy->path);
    }

    void tell(const QString& text)
    {
        if (status)
            status(text);
    }

    void finish(std::expected<FramboltShareResult, ShareError> result)
    {
        // The local file goes before the completion runs. Resetting `copy` keeps the destructor
        // from removing the same path a second time.
        if (copy) {
            QFile::remove(copy->path);
            copy.reset();
        }
        if (!result) {
            qCWarning(lcCloud).noquote() << "Share failed:" << result.error().description();
            if (uploaded && storage && http) {
                // The object would otherwise stay in storage with no share pointing at it.
                storage->deleteObject(storagePath, idToken,
                                      [path = storagePath](std::expected<void, StorageError> gone) {
                                          if (!gone)
                                              qCWarning(lcCloud).noquote()
                                                  << "The share copy" << path
                                                  << "could not be deleted:"
                                                  << gone.error().message;
                                      });
            }
        }
        // Moved out before the call, so a second `finish` finds no callback and the completion
        // cannot run twice.
        auto callback = std::move(done);
        done = nullptr;
        if (callback)
            callback(std::move(result));
    }

    void upload()
    {
        tell(FramboltShareService::uploadingStatus());
        storagePath = shareStoragePath(uid, shareID);
        storage->uploadFile(
            copy->path, storagePath, QStringLiteral("video/mp4"),
            {{QStringLiteral("shareId"), shareID}, {QStringLiteral("ownerUID"), uid}}, idToken, {},
            [self = shared_from_this()](std::expected<StorageObject, StorageError> object) {
                if (!object) {
                    // The caller sees the general `uploadFailed`; the storage error's own text is
                    // not passed on.
                    self->finish(std::unexpected(ShareError::of(ShareError::Code::uploadFailed)));
                    return;
                }
                // Must precede `register_`: if registration fails, `finish` deletes the object
                // because of this flag.
                self->uploaded = true;
                self->register_();
            });
    }

    void register_()
    {
        if (!http)
            return;
        tell(FramboltShareService::creatingLinkStatus());
        QUrl url = functionsBaseURL;
        // Appends the function name to whatever path the base URL has: "/api" and "/api/" both
        // give "/api/framboltCreateShare", and an empty path gives "/framboltCreateShare".
        QString path = url.path();
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        url.setPath(path + QStringLiteral("framboltCreateShare"));
        nlohmann::ordered_json body;
        body["shareId"] = shareID.toStdString();
        body["storagePath"] = storagePath.toStdString();
        // Reads `copy`, so the request has to be built before `finish` resets it.
        body["fileName"] = QFileInfo(copy->path).fileName().toStdString();
        body["fileSize"] = copy->fileSizeBytes;
        body["durationSeconds"] = copy->durationSeconds;
        body["width"] = copy->width;
        body["height"] = copy->height;
        body["title"] = title.toStdString();
        HttpRequest request;
        request.method = "POST";
        request.url = url;
        request.headers.emplace_back("Content-Type", "application/json");
        request.headers.emplace_back("Authorization", "Bearer " + idToken.toUtf8());
        request.body = QByteArray::fromStdString(body.dump());
        request.idleTimeoutMs = shareFunctionTimeoutMs;
        request.totalTimeoutMs = shareFunctionTimeoutMs;
        http->send(request, [self = shared_from_this()](HttpResult result) {
            auto share = decodeCreateShareReply(result);
            // The reply does not supply the storage path, so it is added here from the run.
            if (share)
                share->storagePath = self->storagePath;
            self->finish(std::move(share));
        });
    }
};

} // namespace

QString makeShareIdentifier()
{
    return QUuid::createUuid().toString(QUuid::Id128).toLower();
}

QString shareStoragePath(const QString& uid, const QString& shareID)
{
    // The two-argument `arg` replaces both places in one pass, so a "%2" inside the uid would not
    // be taken for a placeholder.
    return QStringLiteral("frambolt-shares/%1/%2/video.mp4").arg(uid, shareID);
}

FramboltShareService::FramboltShareService(HttpClient& http, ShareVideoPreparer preparer,
                                           UploadRetryPolicy uploadRetry)
    : m_http(http), m_preparer(std::move(preparer)), m_uploadRetry(std::move(uploadRetry))
{
}

QString FramboltShareService::optimizingStatus()
{
    return QStringLiteral("Optimizing Frambolt share video...");
}

QString FramboltShareService::uploadingStatus()
{
    return QStringLiteral("Uploading share video...");
}

QString FramboltShareService::creatingLinkStatus()
{
    return QStringLiteral("Creating %1 share link...").arg(kFramboltShareWebDomain);
}

void FramboltShareService::createShare(
    const QString& sourcePath, const QString& title, const FramboltAuthenticatedUser& user,
    const QString& idToken, const std::optional<FramboltFirebaseConfiguration>& configuration,
    const CloudEnvironment& environment, StatusUpdate statusUpdate, Completion done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Reports an early failure from the event loop, so the completion never runs inside
    // `createShare`. It moves `done` away, hence each use is followed by a return. With the client
    // as context, the timer is dropped if the client is destroyed.
    const auto failSoon = [this, &done](ShareError error) {
        QTimer::singleShot(0, &m_http,
                           [done = std::move(done), error] { done(std::unexpected(error)); });
    };
    auto run = std::make_shared<ShareRun>();
    if (configuration)
        run->storage = std::make_unique<StorageClient>(
            StorageClient::forConfiguration(m_http, *configuration, environment, m_uploadRetry));
    // The order matters: `storage` is null without a configuration, and the first test keeps it
    // from being dereferenced.
    if (!configuration || !run->storage->hasStorage() || !configuration->functionsBaseURL ||
        configuration->functionsBaseURL->isEmpty()) {
        failSoon(ShareError::of(ShareError::Code::notConfigured));
        return;
    }
    const QString source = QFileInfo(sourcePath).absoluteFilePath();
    if (sourcePath.isEmpty() || !QFileInfo(source).isFile()) {
        failSoon(ShareError::of(ShareError::Code::sourceMissing));
        return;
    }
    run->http = &m_http;
    run->title = title;
    run->uid = user.uid;
    // Trimmed because `register_` puts the token into a header as it is, where a trailing line
    // break does not belong.
    run->idToken = idToken.trimmed();
    run->functionsBaseURL = *configuration->functionsBaseURL;
    run->status = std::move(statusUpdate);
    run->done = std::move(done);

    run->tell(optimizingStatus());
    // One identifier serves the preparer, the object path, the object's metadata and the
    // registration body, so it is made before any of them.
    run->shareID = makeShareIdentifier();
    m_preparer(source, run->shareID,
               [run](std::expected<PreparedShareVideo, FramboltShareServiceError> prepared) {
                   if (!prepared) {
                       run->finish(std::unexpected(prepared.error()));
                       return;
                   }
                   // From here the run owns the file. Storing it before the client check lets
                   // `finish` remove it on that path too.
                   run->copy = *prepared;
                   if (!run->http) {
                       run->finish(std::unexpected(ShareError::of(ShareError::Code::uploadFailed)));
                       return;
                   }
                   run->upload();
               });
}

} // namespace frambolt
