#pragma once

// REST client of the cloud document database: read one document, commit writes (merge
// writes with server-timestamp and increment transforms), run a structured query and count
// its results. With an emulator host (FIRESTORE_EMULATOR_HOST) requests go to that host
// over plain HTTP. Errors carry the database's canonical codes (7 = permission denied).
//
// Thread contract: main thread only; callbacks run on the main thread.

#include "cloud/document_value.h"
#include "cloud/http_client.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace frambolt {

struct DocumentError {
    // Canonical codes of the database.
    enum Code {
        cancelled = 1,
        unknown = 2,
        invalidArgument = 3,
        deadlineExceeded = 4,
        notFound = 5,
        alreadyExists = 6,
        permissionDenied = 7,
        resourceExhausted = 8,
        failedPrecondition = 9,
        aborted = 10,
        outOfRange = 11,
        unimplemented = 12,
        internal = 13,
        unavailable = 14,
        dataLoss = 15,
        unauthenticated = 16
    };
    int code = unknown;
    QString message;

    QString description() const { return message; }
    bool operator==(const DocumentError&) const = default;
};

struct DocumentSnapshot {
    QString path; // "users/abc"
    bool exists = false;
    docvalue::Fields fields = docvalue::Fields::object();
    // The server's time of the last change, as the server wrote it (microseconds kept), for
    // a write that must fail when the document changed since this read; empty when missing.
    QString updateTime;
};

// One write of a commit. With `merge`, only the named fields (leaf paths of nested maps)
// change and the rest of the document stays; without it the document is replaced.
struct DocumentWrite {
    QString path;
    docvalue::Fields fields = docvalue::Fields::object();
    bool merge = true;
    QStringList serverTimestampFields;             // set to the commit time by the server
    std::map<QString, docvalue::Value> increments; // field path -> integer or double value
    std::optional<bool> mustExist;                 // precondition on the document
    // Precondition: the document's last change is exactly this one (a snapshot's
    // `updateTime`); otherwise the commit fails with failedPrecondition. Takes the place of
    // `mustExist` when both are set.
    std::optional<QString> updateTime;
    // With `merge`, the field paths to write instead of every leaf of `fields`: a listed name
    // replaces its stored value whole (a map loses members it does not name).
    std::optional<QStringList> updateMask;
    // Deletes the document instead (fields, masks and transforms are not sent); deleting a
    // missing document succeeds.
    bool remove = false;
};

class DocumentClient {
public:
    template <class T>
    using Callback = std::function<void(std::expected<T, DocumentError>)>;
    // Hands the caller's ID token to `use`, or absent to send the request without one.
    using TokenProvider = std::function<void(std::function<void(std::optional<QString>)> use)>;

    DocumentClient(HttpClient& http, QString projectID, QString emulatorHost,
                   TokenProvider tokens = {});

    void get(const QString& documentPath, Callback<DocumentSnapshot> done);
    void commit(std::vector<DocumentWrite> writes, Callback<void> done);
    void mergeWrite(const QString& documentPath, docvalue::Fields fields,
                    QStringList serverTimestampFields, Callback<void> done);
    // `parentPath` is "" for top-level collections or a document path; `structuredQuery` is
    // the query in the REST form ({"from": [{"collectionId": …}], "where": …, …}).
    void runQuery(const QString& parentPath, const nlohmann::json& structuredQuery,
                  Callback<std::vector<DocumentSnapshot>> done);
    void count(const QString& parentPath, const nlohmann::json& structuredQuery,
               Callback<std::int64_t> done);

    // Whether there is a database to ask: a demo project (ID "demo-…") exists only in local
    // emulators, so without a database emulator host it has none and every request fails.
    bool hasStore() const;

    // "projects/<id>/databases/(default)/documents"
    QString documentsRoot() const;
    // A field path in the REST form: simple names as they are, others in back-quotes.
    static QString quotedFieldPath(const QString& path);

private:
    std::optional<QString> resourceName(const QString& documentPath, bool document) const;
    QUrl url(const QString& suffix) const;
    void send(HttpRequest request, std::function<void(HttpResult)> done);

    HttpClient& m_http;
    QString m_projectID;
    QString m_emulatorHost;
    TokenProvider m_tokens;
};

// The database's answers, read. A document that does not exist is a snapshot with `exists`
// false; `root` is documentsRoot(), stripped from the names of queried documents.
std::expected<DocumentSnapshot, DocumentError>
decodeDocumentReply(const HttpResult& result, const QString& documentPath, const QString& root);
std::expected<std::vector<DocumentSnapshot>, DocumentError>
decodeQueryReply(const HttpResult& result, const QString& root);
std::expected<std::int64_t, DocumentError> decodeCountReply(const HttpResult& result);

// The canonical code for an HTTP status (used when the body names no status).
int documentErrorCodeForHttpStatus(int status);

} // namespace frambolt
