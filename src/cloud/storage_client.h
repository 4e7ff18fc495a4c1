#pragma once

// REST client of the cloud object storage: resumable upload of a local file with a content
// type and custom metadata, and deletion of an object. The upload speaks the storage's
// resumable protocol ("X-Goog-Upload-Protocol: resumable"): "start" gives an upload address,
// "upload, finalize" sends the file from an offset, "query" tells how many bytes the server
// holds. After a transport failure or a 5xx answer it queries and sends the rest, waiting
// between tries as its retry policy says. Requests carry the caller's ID token as a bearer
// credential; the token is never logged.
//
// Host: the emulator host (FIREBASE_STORAGE_EMULATOR_HOST) over plain HTTP when one is
// given, else https://firebasestorage.googleapis.com. A demo project (ID "demo-…") exists
// only in local emulators: without an emulator host it has no storage and nothing is sent.
//
// Thread contract: main thread only (the thread of the HttpClient); callbacks run there and
// run exactly once unless the HttpClient is destroyed first.

#include "cloud/firebase_configuration.h"
#include "cloud/http_client.h"
#include "cloud/upload_retry.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>

namespace frambolt {

struct StorageError {
    enum class Kind {
        unavailable,     // no storage to reach (not configured, demo project without emulator)
        transport,       // the request could not be made; `message` is the client's
        server,          // a status outside 2xx; `status` and the server's message
        invalidResponse, // a 2xx answer the protocol does not allow
        file,            // the local file could not be read
    };
    Kind kind = Kind::transport;
    int status = 0;
    QString message;

    QString description() const { return message; }
    bool operator==(const StorageError&) const = default;
};

// What the storage answers about a stored object.
struct StorageObject {
    QString bucket;
    QString name; // the object path, "frambolt-shares/…/video.mp4"
    QString contentType;
    std::int64_t size = -1; // -1 when the answer did not say
    std::map<QString, QString> metadata;

    bool operator==(const StorageObject&) const = default;
};

// The state of a resumable upload session as a "query" (or an upload) answers it.
struct StorageUploadStatus {
    bool isFinal = false;                // the object is complete
    std::int64_t bytesReceived = 0;      // what the server holds of an active session
    std::optional<StorageObject> object; // of a final session whose answer carried it

    bool operator==(const StorageUploadStatus&) const = default;
};

// What an upload stores beside the bytes.
struct StorageUploadOptions {
    QString contentType;
    QString contentDisposition; // sent only when not empty
    std::map<QString, QString> metadata;
};

class StorageClient {
public:
    template <class T>
    using Callback = std::function<void(std::expected<T, StorageError>)>;
    using Progress = std::function<void(std::int64_t sentBytes, std::int64_t totalBytes)>;

    StorageClient(HttpClient& http, QString projectID, QString bucket, QString emulatorHost,
                  UploadRetryPolicy retry = {});
    // The storage of a loaded configuration; the emulator host from the environment.
    static StorageClient forConfiguration(HttpClient& http,
                                          const FramboltFirebaseConfiguration& configuration,
                                          const CloudEnvironment& environment,
                                          UploadRetryPolicy retry = {});

    // Whether there is a storage to reach; every request fails with `unavailable` when not.
    bool hasStorage() const;

    // Uploads `localPath` to `objectPath` with a content type and custom metadata.
    // `progress` (optional) gets the bytes the server holds plus those sent in the running
    // request, of the file's size.
    void uploadFile(const QString& localPath, const QString& objectPath, const QString& contentType,
                    const std::map<QString, QString>& metadata, const QString& idToken,
                    Progress progress, Callback<StorageObject> done);
    void uploadFile(const QString& localPath, const QString& objectPath,
                    const StorageUploadOptions& options, const QString& idToken, Progress progress,
                    Callback<StorageObject> done);
    void deleteObject(const QString& objectPath, const QString& idToken, Callback<void> done);

    // "<base>/v0/b/<bucket>/o", the collection of the bucket's objects.
    QUrl objectsUrl() const;

private:
    HttpClient& m_http;
    QString m_projectID;
    QString m_bucket;
    QString m_emulatorHost;
    UploadRetryPolicy m_retry;
};

// The storage's answers, read. The start of a session gives the upload address; a query or
// an upload gives the session's state; a final upload's body is the object's metadata.
std::expected<QUrl, StorageError> decodeStorageUploadStartReply(const HttpResult& result);
std::expected<StorageUploadStatus, StorageError>
decodeStorageUploadStatusReply(const HttpResult& result);
std::expected<StorageObject, StorageError> decodeStorageObject(const nlohmann::json& body);

} // namespace frambolt
