/*
 * Turns document reads, commits, queries and counts into Firestore REST calls, and the replies
 * into snapshots, numbers or a DocumentError. An operation first checks its paths with
 * resourceName; a bad one is reported through the callback before the operation returns, and
 * nothing is sent. Otherwise it builds the URL and any JSON body and passes the request to send,
 * which obtains the ID token and forwards it to the HttpClient. The reply goes through free decode
 * functions that use no client state, with errorOf as their common path for failures.
 */
#include "cloud/document_client.h"

#include "cloud/firebase_configuration.h"
#include "core/main_thread_check.h"

#include <QRegularExpression>
#include <QTimer>

#include <cmath>

namespace frambolt {

namespace {

struct StatusName {
    const char* name;
    int code;
};

// Pairs the status names of Firestore's error bodies with the numbers of DocumentError::Code, so
// the two must change together. errorOf matches names exactly, including case.
constexpr StatusName statusNames[] = {
    {"CANCELLED", 1},           {"UNKNOWN", 2},
    {"INVALID_ARGUMENT", 3},    {"DEADLINE_EXCEEDED", 4},
    {"NOT_FOUND", 5},           {"ALREADY_EXISTS", 6},
    {"PERMISSION_DENIED", 7},   {"RESOURCE_EXHAUSTED", 8},
    {"FAILED_PRECONDITION", 9}, {"ABORTED", 10},
    {"OUT_OF_RANGE", 11},       {"UNIMPLEMENTED", 12},
    {"INTERNAL", 13},           {"UNAVAILABLE", 14},
    {"DATA_LOSS", 15},          {"UNAUTHENTICATED", 16},
};

// Works from the general to the specific: a request without a reply is mapped by its HttpError
// kind, a reply first gets the code of its HTTP status, and the body then refines code and message
// separately. A 409 starts as aborted (10), but a body naming ALREADY_EXISTS makes it 6. An
// unlisted name or an empty message leaves the earlier value.
DocumentError errorOf(const HttpResult& result)
{
    if (!result) {
        if (result.error().kind == HttpError::Kind::timedOut)
            return {DocumentError::deadlineExceeded, QStringLiteral("The request timed out.")};
        if (result.error().kind == HttpError::Kind::cancelled)
            return {DocumentError::cancelled, QStringLiteral("The request was cancelled.")};
        return {DocumentError::unavailable, result.error().message};
    }
    DocumentError error{
        documentErrorCodeForHttpStatus(result->status),
        QStringLiteral("The document database answered with HTTP %1.").arg(result->status)};
    // Calls such as runQuery answer with an array, where the error object sits in the first
    // element. An empty array or unreadable body leaves the error made from the HTTP status.
    auto body = result->json();
    if (body && body->is_array() && !body->empty())
        body = (*body)[0];
    if (body && body->is_object()) {
        auto e = body->find("error");
        if (e != body->end() && e->is_object()) {
            auto status = e->find("status");
            if (status != e->end() && status->is_string()) {
                for (const auto& known : statusNames) {
                    if (status->get<std::string>() == known.name)
                        error.code = known.code;
                }
            }
            auto message = e->find("message");
            if (message != e->end() && message->is_string() && !message->get<std::string>().empty())
                error.message = QString::fromStdString(message->get<std::string>());
        }
    }
    return error;
}

// Cuts the root and its slash from the document's name, so
// 'projects/p/databases/(default)/documents/users/abc' becomes 'users/abc'; a name outside the
// root stays whole. Members that are missing or of the wrong type keep the snapshot's defaults, so
// a document without fields still yields an empty object.
DocumentSnapshot snapshotOf(const nlohmann::json& document, const QString& root)
{
    DocumentSnapshot snapshot;
    snapshot.exists = true;
    auto name = document.find("name");
    if (name != document.end() && name->is_string()) {
        const QString full = QString::fromStdString(name->get<std::string>());
        snapshot.path = full.startsWith(root + QLatin1Char('/')) ? full.mid(root.size() + 1) : full;
    }
    auto fields = document.find("fields");
    if (fields != document.end() && fields->is_object())
        snapshot.fields = *fields;
    auto updated = document.find("updateTime");
    if (updated != document.end() && updated->is_string())
        snapshot.updateTime = QString::fromStdString(updated->get<std::string>());
    return snapshot;
}

// Leaf field paths of a merge: nested maps merge member by member.
void collectMaskPaths(const docvalue::Fields& fields, const QString& prefix, QStringList& out)
{
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // The key is quoted as one segment, so a dot inside it does not split the path: the key
        // 'a.b' becomes `a.b` in back-quotes.
        const QString segment = DocumentClient::quotedFieldPath(QString::fromStdString(it.key()));
        const QString path = prefix.isEmpty() ? segment : prefix + QLatin1Char('.') + segment;
        // An empty map counts as a leaf; otherwise it would add no path and the write would leave
        // it out. A map 'a' holding the number 'b' and the empty map 'c' gives 'a.b' and 'a.c'.
        auto nested = docvalue::asMap(it.value());
        if (nested && !nested->empty())
            collectMaskPaths(*nested, path, out);
        else
            out << path;
    }
}

// Here a dot always separates segments, unlike in the keys collectMaskPaths reads: 'stats.my-key'
// becomes stats.`my-key`.
QString quotedDottedPath(const QString& dotted)
{
    QStringList parts;
    for (const QString& part : dotted.split(QLatin1Char('.')))
        parts << DocumentClient::quotedFieldPath(part);
    return parts.join(QLatin1Char('.'));
}

} // namespace

// Several codes can share one HTTP status, so this is only the starting value that a status name
// in the body overrides. Unlisted statuses from 500 up, such as 502, become internal; other
// unlisted ones become unknown.
int documentErrorCodeForHttpStatus(int status)
{
    switch (status) {
    case 400: return DocumentError::invalidArgument;
    case 401: return DocumentError::unauthenticated;
    case 403: return DocumentError::permissionDenied;
    case 404: return DocumentError::notFound;
    case 409: return DocumentError::aborted;
    case 412: return DocumentError::failedPrecondition;
    case 429: return DocumentError::resourceExhausted;
    case 499: return DocumentError::cancelled;
    case 501: return DocumentError::unimplemented;
    case 503: return DocumentError::unavailable;
    case 504: return DocumentError::deadlineExceeded;
    default: return status >= 500 ? DocumentError::internal : DocumentError::unknown;
    }
}

std::expected<DocumentSnapshot, DocumentError>
decodeDocumentReply(const HttpResult& result, const QString& documentPath, const QString& root)
{
    // A missing document is a successful read with exists false, but only while the code is still
    // notFound after errorOf has read the body. A 404 whose body names another known status falls
    // through and is returned as an error.
    if (result && result->status == 404) {
        auto error = errorOf(result);
        if (error.code == DocumentError::notFound) {
            DocumentSnapshot missing;
            missing.path = documentPath;
            return missing;
        }
    }
    if (!result || !result->isSuccess())
        return std::unexpected(errorOf(result));
    auto body = result->json();
    if (!body || !body->is_object())
        return std::unexpected(DocumentError{DocumentError::dataLoss,
                                             QStringLiteral("The document could not be read.")});
    DocumentSnapshot snapshot = snapshotOf(*body, root);
    // The path the caller asked for replaces the one read from the reply, so both match exactly.
    snapshot.path = documentPath;
    return snapshot;
}

std::expected<std::vector<DocumentSnapshot>, DocumentError>
decodeQueryReply(const HttpResult& result, const QString& root)
{
    if (!result || !result->isSuccess())
        return std::unexpected(errorOf(result));
    auto body = result->json();
    if (!body || !body->is_array())
        return std::unexpected(DocumentError{
            DocumentError::dataLoss, QStringLiteral("The query result could not be read.")});
    std::vector<DocumentSnapshot> documents;
    // Elements without a document object are skipped, since Firestore also sends entries that
    // carry only a read time. A query with no matches therefore gives an empty list, not an error.
    for (const auto& item : *body) {
        auto doc = item.find("document");
        if (item.is_object() && doc != item.end() && doc->is_object())
            documents.push_back(snapshotOf(*doc, root));
    }
    return documents;
}

std::expected<std::int64_t, DocumentError> decodeCountReply(const HttpResult& result)
{
    if (!result || !result->isSuccess())
        return std::unexpected(errorOf(result));
    auto reply = result->json();
    if (reply && reply->is_array()) {
        // The last part, 'count', is the alias that DocumentClient::count gives its aggregation;
        // change both together. An element {"result": {"aggregateFields": {"count":
        // {"integerValue": "42"}}}} yields 42.
        const nlohmann::json::json_pointer pointer("/result/aggregateFields/count");
        for (const auto& item : *reply) {
            if (!item.is_object() || !item.contains(pointer))
                continue;
            const nlohmann::json& count = item.at(pointer);
            // A count is a whole number; anything else (or one beyond 2^63) is no count.
            const auto n = docvalue::asNumber(count);
            if (n && *n >= 0 && *n < 0x1p63 && *n == std::floor(*n))
                return static_cast<std::int64_t>(*n);
        }
    }
    return std::unexpected(
        DocumentError{DocumentError::dataLoss, QStringLiteral("The count could not be read.")});
}

// Only a reference to the HttpClient is kept, so it must outlive this object. An empty emulator
// host selects the production service.
DocumentClient::DocumentClient(HttpClient& http, QString projectID, QString emulatorHost,
                               TokenProvider tokens)
    : m_http(http), m_projectID(std::move(projectID)), m_emulatorHost(std::move(emulatorHost)),
      m_tokens(std::move(tokens))
{
}

// The same root serves the request URLs and the document names inside commit bodies, and decoding
// strips it from returned names, so the three stay consistent.
QString DocumentClient::documentsRoot() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return QStringLiteral("projects/%1/databases/(default)/documents").arg(m_projectID);
}

QString DocumentClient::quotedFieldPath(const QString& path)
{
    static const QRegularExpression simple(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*$"));
    if (simple.match(path).hasMatch())
        return path;
    QString escaped = path;
    // Backslashes are doubled first; in the other order, the backslash added before each
    // back-quote would itself be doubled and the quote would end the name early.
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    escaped.replace(QLatin1String("`"), QLatin1String("\\`"));
    return QLatin1Char('`') + escaped + QLatin1Char('`');
}

// Checks a document (even segment count) or collection-parent path and returns its
// segments percent-encoded, so an identifier can never step to another path.
std::optional<QString> DocumentClient::resourceName(const QString& path, bool document) const
{
    // The empty path stands for the database root, which can be the parent of a query but is not a
    // document.
    if (path.isEmpty())
        return document ? std::nullopt : std::optional<QString>(QString());
    const QStringList segments = path.split(QLatin1Char('/'));
    if (document && segments.size() % 2 != 0)
        return std::nullopt;
    QStringList encoded;
    for (const QString& segment : segments) {
        // Percent-encoding leaves dots alone, so '.' and '..' would still act as path steps in a
        // URL and are refused here. An empty segment, as in 'users//abc', is refused as well.
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return std::nullopt;
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    return encoded.join(QLatin1Char('/'));
}

bool DocumentClient::hasStore() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return projectReachesService(m_projectID, m_emulatorHost);
}

// The suffix brings its own separator: '/' before a document path, ':' before a method of the
// root. Strict parsing takes the text as already encoded, which resourceName has done for the
// segments.
QUrl DocumentClient::url(const QString& suffix) const
{
    const QString base = m_emulatorHost.isEmpty()
                             ? QStringLiteral("https://firestore.googleapis.com/v1/")
                             : QStringLiteral("http://%1/v1/").arg(m_emulatorHost);
    return QUrl(base + documentsRoot() + suffix, QUrl::StrictMode);
}

void DocumentClient::send(HttpRequest request, std::function<void(HttpResult)> done)
{
    // The failure is posted to the event loop, so the callback runs after send has returned.
    // errorOf later turns this transport error into unavailable.
    if (!hasStore()) {
        // The account's data must not go to the production service.
        QTimer::singleShot(0, [done = std::move(done)] {
            done(std::unexpected(HttpError{HttpError::Kind::transport, 0,
                                           QStringLiteral("The demo project has no document "
                                                          "database emulator.")}));
        });
        return;
    }
    if (!m_tokens) {
        m_http.send(request, std::move(done));
        return;
    }
    // The callback captures the HttpClient instead of this object, so a pending token request does
    // not depend on the DocumentClient. Request and callback are moved out when it runs, so a
    // token provider must call it at most once.
    HttpClient* http = &m_http;
    m_tokens([http, request = std::move(request),
              done = std::move(done)](std::optional<QString> token) mutable {
        if (token && !token->isEmpty())
            request.headers.emplace_back("Authorization", "Bearer " + token->toUtf8());
        http->send(request, std::move(done));
    });
}

void DocumentClient::get(const QString& documentPath, Callback<DocumentSnapshot> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto name = resourceName(documentPath, true);
    if (!name) {
        done(std::unexpected(DocumentError{DocumentError::invalidArgument,
                                           QStringLiteral("Invalid document path.")}));
        return;
    }
    HttpRequest request;
    request.url = url(QLatin1Char('/') + *name);
    send(request,
         [done = std::move(done), documentPath, root = documentsRoot()](HttpResult result) {
             done(decodeDocumentReply(result, documentPath, root));
         });
}

void DocumentClient::commit(std::vector<DocumentWrite> writes, Callback<void> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    nlohmann::json list = nlohmann::json::array();
    for (const DocumentWrite& write : writes) {
        auto name = resourceName(write.path, true);
        // One bad write rejects the whole batch, because nothing is sent until the loop has
        // finished. The encoded name serves only as a check: the JSON body carries the plain path,
        // since percent-encoding belongs to URLs.
        if (!name || !write.fields.is_object()) {
            done(std::unexpected(DocumentError{DocumentError::invalidArgument,
                                               QStringLiteral("Invalid document path.")}));
            return;
        }
        nlohmann::json entry;
        if (write.remove) {
            entry["delete"] = (documentsRoot() + QLatin1Char('/') + write.path).toStdString();
            list.push_back(std::move(entry));
            continue;
        }
        entry["update"] = {
            {"name", (documentsRoot() + QLatin1Char('/') + write.path).toStdString()},
            {"fields", write.fields}};
        if (write.merge) {
            QStringList mask;
            if (write.updateMask) {
                for (const QString& path : *write.updateMask)
                    mask << quotedDottedPath(path);
            } else {
                collectMaskPaths(write.fields, {}, mask);
            }
            // The mask is sent even when it is empty, because Firestore replaces the whole
            // document when an update has none.
            nlohmann::json paths = nlohmann::json::array();
            for (const QString& p : mask)
                paths.push_back(p.toStdString());
            entry["updateMask"] = {{"fieldPaths", paths}};
        }
        // Transform fields stay out of the mask; Firestore applies updateTransforms after the
        // update itself, within the same write. An increment's amount is already an encoded value,
        // such as {"integerValue": "1"}.
        nlohmann::json transforms = nlohmann::json::array();
        for (const QString& field : write.serverTimestampFields) {
            transforms.push_back({{"fieldPath", quotedDottedPath(field).toStdString()},
                                  {"setToServerValue", "REQUEST_TIME"}});
        }
        for (const auto& [field, amount] : write.increments)
            transforms.push_back(
                {{"fieldPath", quotedDottedPath(field).toStdString()}, {"increment", amount}});
        if (!transforms.empty())
            entry["updateTransforms"] = transforms;
        // Firestore accepts one condition per precondition, hence the else: an update time already
        // implies that the document exists.
        if (write.updateTime)
            entry["currentDocument"] = {{"updateTime", write.updateTime->toStdString()}};
        else if (write.mustExist)
            entry["currentDocument"] = {{"exists", *write.mustExist}};
        list.push_back(std::move(entry));
    }
    // All writes travel in one request, which Firestore applies together or not at all. On success
    // the reply's body is ignored.
    send(HttpRequest::json("POST", url(QStringLiteral(":commit")), {{"writes", list}}),
         [done = std::move(done)](HttpResult result) {
             if (!result || !result->isSuccess()) {
                 done(std::unexpected(errorOf(result)));
                 return;
             }
             done({});
         });
}

// Relies on the defaults of DocumentWrite: merge is on and no precondition is set, so only the
// leaves of the given fields change and a missing document is created.
void DocumentClient::mergeWrite(const QString& documentPath, docvalue::Fields fields,
                                QStringList serverTimestampFields, Callback<void> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    DocumentWrite write;
    write.path = documentPath;
    write.fields = std::move(fields);
    write.serverTimestampFields = std::move(serverTimestampFields);
    commit({std::move(write)}, std::move(done));
}

void DocumentClient::runQuery(const QString& parentPath, const nlohmann::json& structuredQuery,
                              Callback<std::vector<DocumentSnapshot>> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto parent = resourceName(parentPath, false);
    if (!parent) {
        done(std::unexpected(DocumentError{DocumentError::invalidArgument,
                                           QStringLiteral("Invalid document path.")}));
        return;
    }
    // The method name follows the parent directly: '' gives ':runQuery' and 'users/abc' gives
    // '/users/abc:runQuery'.
    const QString suffix =
        (parent->isEmpty() ? QString() : QLatin1Char('/') + *parent) + QStringLiteral(":runQuery");
    send(HttpRequest::json("POST", url(suffix), {{"structuredQuery", structuredQuery}}),
         [done = std::move(done), root = documentsRoot()](HttpResult result) {
             done(decodeQueryReply(result, root));
         });
}

void DocumentClient::count(const QString& parentPath, const nlohmann::json& structuredQuery,
                           Callback<std::int64_t> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto parent = resourceName(parentPath, false);
    if (!parent) {
        done(std::unexpected(DocumentError{DocumentError::invalidArgument,
                                           QStringLiteral("Invalid document path.")}));
        return;
    }
    const QString suffix = (parent->isEmpty() ? QString() : QLatin1Char('/') + *parent) +
                           QStringLiteral(":runAggregationQuery");
    // Wraps the caller's query unchanged and has the server count its matches, so no documents are
    // transferred. The alias names the result that decodeCountReply looks up.
    const nlohmann::json body{
        {"structuredAggregationQuery",
         {{"structuredQuery", structuredQuery},
          {"aggregations",
           nlohmann::json::array({{{"alias", "count"}, {"count", nlohmann::json::object()}}})}}}};
    send(HttpRequest::json("POST", url(suffix), body),
         [done = std::move(done)](HttpResult result) { done(decodeCountReply(result)); });
}

} // namespace frambolt
