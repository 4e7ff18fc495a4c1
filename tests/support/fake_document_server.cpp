/*
 * Answers a REST document database protocol from maps in memory and lets a test steer when and how
 * the answers go wrong. Requests enter through one catch-all handler, which settles whether the
 * answer must be delayed and then passes the request to handle(); that records it, applies
 * refusals and injected read failures, and routes commits and queries onward. Test code calls the
 * public methods from its own thread while the server threads answer, so both sides meet in the
 * state behind m_mutex. handle() holds that mutex while it works, and the commit and query
 * handlers rely on this instead of locking. Helpers at the top walk wire-form fields, where a
 * value is wrapped in an object keyed by its type.
 */
#include "support/fake_document_server.h"

#include <httplib.h>

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace frambolt::test {

namespace {

// The numeric status goes into both the HTTP status line and the body's code, so a client may read
// either one. A missing document gives {"error":{"code":404,"message":"No document to
// read.","status":"NOT_FOUND"}}.
void sendError(httplib::Response& res, int status, const std::string& name,
               const std::string& message)
{
    res.status = status;
    nlohmann::json body{{"error", {{"code", status}, {"message", message}, {"status", name}}}};
    res.set_content(body.dump(), "application/json");
}

// The text "stats.count" gives the pieces stats and count. The last piece is pushed after the
// loop, so the result has at least one piece even for an empty path, which eraseField() needs for
// its back() call.
std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> pieces;
    std::string current;
    for (char c : path) {
        if (c == '.') {
            pieces.push_back(current);
            current.clear();
        } else if (c != '`') {
            current += c;
        }
    }
    pieces.push_back(current);
    return pieces;
}

// Walks a dotted field path through mapValue fields, creating maps when `create`.
nlohmann::json* fieldAt(nlohmann::json& fields, const std::vector<std::string>& pieces, bool create)
{
    // With pieces a and b, the walk goes from fields to a, then into a's mapValue.fields, and
    // returns the address of the value stored under b. The pointer leads into the caller's JSON,
    // so it is good only until that JSON changes.
    nlohmann::json* current = &fields;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!current->contains(pieces[i])) {
            if (!create)
                return nullptr;
            (*current)[pieces[i]] = nlohmann::json::object();
        }
        nlohmann::json& value = (*current)[pieces[i]];
        if (i + 1 == pieces.size())
            return &value;
        if (!value.contains("mapValue")) {
            if (!create)
                return nullptr;
            // A plain value in the middle of the path is overwritten by an empty map here, so
            // writing a.b over an integer a drops the integer.
            value = {{"mapValue", {{"fields", nlohmann::json::object()}}}};
        }
        if (!value["mapValue"].contains("fields"))
            value["mapValue"]["fields"] = nlohmann::json::object();
        // Steps into the nested fields object, so the next piece is looked up among the children
        // and not in the type wrapper.
        current = &value["mapValue"]["fields"];
    }
    return nullptr;
}

// Stops at the parent of the last piece and erases there. A missing parent, or one that is not a
// map, means there is nothing to erase, and no maps are created on the way.
void eraseField(nlohmann::json& fields, const std::vector<std::string>& pieces)
{
    nlohmann::json* current = &fields;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        if (!current->contains(pieces[i]) || !(*current)[pieces[i]].contains("mapValue"))
            return;
        current = &(*current)[pieces[i]]["mapValue"]["fields"];
    }
    current->erase(pieces.back());
}

// Millisecond text for read, commit and server-time values. Two calls can give the same text, so
// update times, which must differ, come from nextUpdateTime() instead.
std::string nowText()
{
    return QDateTime::currentDateTimeUtc()
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"))
        .toStdString();
}

// Declared ahead because filterHolds() uses it before its definition.
double numberOf(const nlohmann::json& v);

// Whether a stored value passes one field filter: equality, membership in an array value, or
// a range bound (numbers by value, everything else by its text, as the order compares).
bool filterHolds(const std::string& op, const nlohmann::json& stored, const nlohmann::json& operand)
{
    // Compares the whole wrapped value, type key included: {"integerValue":"1"} equals only
    // another integerValue "1".
    if (op == "EQUAL")
        return stored == operand;
    // The operand is an arrayValue whose values are the candidates. If either level is absent the
    // loop runs over an empty array and the filter fails.
    if (op == "IN") {
        for (const auto& candidate : operand.value("arrayValue", nlohmann::json::object())
                                         .value("values", nlohmann::json::array()))
            if (stored == candidate)
                return true;
        return false;
    }
    // Integer and double count as one kind, so a stored integerValue "2" can be tested against a
    // doubleValue 1.5.
    const bool numbers = (stored.contains("integerValue") || stored.contains("doubleValue")) &&
                         (operand.contains("integerValue") || operand.contains("doubleValue"));
    // Strings are compared raw, without the quotes and escapes dump() would add; the closing quote
    // would otherwise put a after a!. Other kinds, such as timestamps, compare by their dumped
    // text.
    const auto text = [](const nlohmann::json& v) {
        if (v.contains("stringValue"))
            return v["stringValue"].get<std::string>();
        return v.empty() ? std::string() : v.begin()->dump();
    };
    // Range filters compare only values of the same kind, as the database does.
    if (!numbers && stored.begin().key() != operand.begin().key())
        return false;
    // Reduces both ways of comparing to one sign: negative, zero or positive. Stored 2 against
    // operand 5 gives -1, which passes the two LESS_THAN forms and fails the GREATER_THAN ones.
    const int order = numbers ? (numberOf(stored) < numberOf(operand)   ? -1
                                 : numberOf(operand) < numberOf(stored) ? 1
                                                                        : 0)
                              : text(stored).compare(text(operand));
    if (op == "GREATER_THAN_OR_EQUAL")
        return order >= 0;
    if (op == "GREATER_THAN")
        return order > 0;
    if (op == "LESS_THAN_OR_EQUAL")
        return order <= 0;
    if (op == "LESS_THAN")
        return order < 0;
    // An operator not handled above matches no document.
    return false;
}

// The wire form carries integers as strings, hence the text conversion. A value that is not a
// number, including the empty object of a field just created, counts as 0, so an increment on a
// missing field starts from zero.
double numberOf(const nlohmann::json& v)
{
    if (v.contains("integerValue"))
        return std::stod(v["integerValue"].get<std::string>());
    if (v.contains("doubleValue"))
        return v["doubleValue"].get<double>();
    return 0;
}

} // namespace

FakeDocumentServer::FakeDocumentServer(std::string projectID)
    : m_projectID(std::move(projectID)), m_server(std::make_unique<httplib::Server>())
{
    // Every path goes to one handler, which parses the path itself.
    const auto any = [this](const httplib::Request& req, httplib::Response& res) {
        // Decided before handle() runs and kept in a local, because the flags are used up here and
        // another request may arm or clear them while this one is being answered.
        bool delayAnswer = false;
        {
            std::lock_guard lock(m_mutex);
            // Any GET takes the flag, including one that is then refused or finds no document.
            if (req.method == "GET")
                delayAnswer = std::exchange(m_delayNextGetAnswer, false);
            // A request already delayed as a GET leaves the path delay armed for a later request,
            // so one request does not consume both.
            if (!delayAnswer && !m_delayedPathPart.empty() &&
                req.path.find(m_delayedPathPart) != std::string::npos) {
                m_delayedPathPart.clear();
                delayAnswer = true;
            }
        }
        // handle() locks m_mutex itself, and the mutex is not recursive, so the block above must
        // have ended by now.
        handle(req, res);
        if (delayAnswer) {
            // The answer was read from the state as it stood; it leaves only once released.
            std::unique_lock lock(m_mutex);
            // Waiting gives up the mutex, so other requests and the test's release call can
            // proceed. A release made after arming but before this point is remembered in the flag
            // and lets the answer go at once; without any release it leaves after ten seconds.
            m_answerReleased.wait_for(lock, std::chrono::seconds(10),
                                      [this] { return m_releaseDelayedAnswer; });
            // Taken back so that one release frees one answer; a second delayed answer keeps
            // waiting for its own.
            m_releaseDelayedAnswer = false;
        }
    };
    m_server->Get(".*", any);
    m_server->Post(".*", any);
    m_port = m_server->bind_to_any_port("127.0.0.1");
    // The socket already listens after the bind; connections queue until the loop runs.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() only takes effect once the loop runs.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeDocumentServer::~FakeDocumentServer()
{
    // The loop must end before the join, or the join would not return. Joining is required as
    // well: destroying a thread that is still joinable terminates the program.
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString FakeDocumentServer::host() const
{
    // Read without the lock, since the port is set in the constructor before the server thread
    // starts and does not change afterwards.
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

// Replaces the whole document and gives it a new update time, so a commit based on an earlier
// update time then fails its precondition. Nothing is added to the recorded requests or commits.
void FakeDocumentServer::put(const std::string& path, nlohmann::json fields)
{
    std::lock_guard lock(m_mutex);
    m_documents[path] = std::move(fields);
    m_updateTimes[path] = nextUpdateTime();
}

// Microseconds, strictly increasing, so that every write has an update time of its own.
std::string FakeDocumentServer::nextUpdateTime()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The clock counts whole milliseconds, so two writes in the same one would get equal times.
    // The second then takes the last value plus one: after 123000 microseconds within a second
    // comes 123001. The caller must hold m_mutex, which guards m_lastUpdateMicros.
    long long micros = now.toMSecsSinceEpoch() * 1000;
    if (micros <= m_lastUpdateMicros)
        micros = m_lastUpdateMicros + 1;
    m_lastUpdateMicros = micros;
    const QDateTime whole = QDateTime::fromSecsSinceEpoch(micros / 1'000'000, Qt::UTC);
    char fraction[8];
    // Zero-padded to six digits, so 5000 microseconds print as 005000 and the fraction keeps its
    // value. The buffer has room for the digits and the terminator.
    std::snprintf(fraction, sizeof fraction, "%06lld", micros % 1'000'000);
    return whole.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toStdString() + "." + fraction +
           "Z";
}

std::string FakeDocumentServer::updateTime(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_updateTimes.find(path);
    return it == m_updateTimes.end() ? std::string() : it->second;
}

// The counters for queries, commits and reads are separate, but the status and name are shared:
// the latest failNext call decides what every pending failure answers.
void FakeDocumentServer::failNextQueries(int count, int httpStatus, std::string status)
{
    std::lock_guard lock(m_mutex);
    m_failQueries = count;
    m_failStatus = httpStatus;
    m_failName = std::move(status);
}

void FakeDocumentServer::loseNextCommitAnswers(int count)
{
    std::lock_guard lock(m_mutex);
    m_loseCommitAnswers = count;
}

void FakeDocumentServer::delayNextGetAnswer()
{
    std::lock_guard lock(m_mutex);
    m_delayNextGetAnswer = true;
    // Clears a release left over from an earlier delay, which would otherwise let the next answer
    // out immediately.
    m_releaseDelayedAnswer = false;
}

void FakeDocumentServer::delayNextAnswerTo(std::string pathPart)
{
    std::lock_guard lock(m_mutex);
    // One path part can be pending at a time; a second call replaces the first.
    m_delayedPathPart = std::move(pathPart);
    m_releaseDelayedAnswer = false;
}

void FakeDocumentServer::releaseDelayedGetAnswer()
{
    std::lock_guard lock(m_mutex);
    m_releaseDelayedAnswer = true;
    m_answerReleased.notify_all();
}

void FakeDocumentServer::holdGetsUntil(int count)
{
    std::lock_guard lock(m_mutex);
    m_holdGets = count;
    // Starts the count afresh, so reads that arrived before this call do not count towards the new
    // group.
    m_heldGets = 0;
}

std::optional<nlohmann::json> FakeDocumentServer::fields(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_documents.find(path);
    if (it == m_documents.end())
        return std::nullopt;
    return it->second;
}

void FakeDocumentServer::denyBearer(std::string token)
{
    std::lock_guard lock(m_mutex);
    m_deniedBearer = std::move(token);
}

void FakeDocumentServer::setDenyAll(bool deny)
{
    std::lock_guard lock(m_mutex);
    m_denyAll = deny;
}

void FakeDocumentServer::failNextCommits(int count, int httpStatus, std::string status)
{
    std::lock_guard lock(m_mutex);
    m_failCommits = count;
    m_failStatus = httpStatus;
    m_failName = std::move(status);
}

void FakeDocumentServer::failNextGets(int count, int httpStatus, std::string status)
{
    std::lock_guard lock(m_mutex);
    m_failGets = count;
    m_failStatus = httpStatus;
    m_failName = std::move(status);
}

std::vector<FakeDocumentServer::Request> FakeDocumentServer::requests() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, so a test can inspect it while further requests come in.
    return m_requests;
}

std::vector<nlohmann::json> FakeDocumentServer::commits() const
{
    std::lock_guard lock(m_mutex);
    return m_commits;
}

// Keeps the mutex from here to the end, apart from the wait for held reads, so requests are
// answered one at a time and a query does not see half a commit.
void FakeDocumentServer::handle(const httplib::Request& req, httplib::Response& res)
{
    std::unique_lock lock(m_mutex);
    if (req.method == "GET" && m_holdGets > 0) {
        // The held reads answer together once the last of them arrived (or after a while,
        // so a test that sends fewer cannot hang).
        ++m_heldGets;
        // With a hold of two, the first read raises the count to 1 and waits; the second raises it
        // to 2 and sets m_holdGets to 0, which is the condition the waiting read tests. The wait
        // gives up the mutex, without which the second read could not get in.
        if (m_heldGets >= m_holdGets) {
            m_holdGets = 0;
            m_getsArrived.notify_all();
        } else {
            m_getsArrived.wait_for(lock, std::chrono::seconds(10),
                                   [this] { return m_holdGets == 0; });
        }
    }
    // Parsing without exceptions marks bad or empty text as discarded. That is normal for a GET
    // and is recorded as null; a POST with such a body is turned down further below.
    nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    // Recorded before any refusal, so tests also see requests that were denied or failed.
    m_requests.push_back({req.method, req.path, req.get_header_value("Authorization"),
                          body.is_discarded() ? nlohmann::json() : body});

    const std::string root = "/v1/projects/" + m_projectID + "/databases/(default)/documents";
    if (req.path.rfind(root, 0) != 0) {
        sendError(res, 404, "NOT_FOUND", "Unknown resource.");
        return;
    }
    // Stands before the injected failures, so a denied request does not use up one of them.
    if (m_denyAll || (!m_deniedBearer.empty() &&
                      req.get_header_value("Authorization") == "Bearer " + m_deniedBearer)) {
        sendError(res, 403, "PERMISSION_DENIED", "Missing or insufficient permissions.");
        return;
    }
    // What remains is "/users/abc" for a read, ":commit" for a commit, and ":runQuery" or
    // "/users/u1:runQuery" for a query at the top level or below a document.
    std::string rest = req.path.substr(root.size());
    if (req.method == "GET" && rest.size() > 1 && rest[0] == '/') {
        if (m_failGets > 0) {
            --m_failGets;
            sendError(res, m_failStatus, m_failName, "Injected failure.");
            return;
        }
        const std::string path = rest.substr(1);
        auto it = m_documents.find(path);
        if (it == m_documents.end()) {
            sendError(res, 404, "NOT_FOUND", "No document to read.");
            return;
        }
        // substr(4) cuts the leading "/v1/", because a document name starts at "projects/" while
        // the request path carries the version.
        nlohmann::json doc{{"name", root.substr(4) + "/" + path},
                           {"fields", it->second},
                           {"updateTime", m_updateTimes[path]}};
        res.set_content(doc.dump(), "application/json");
        return;
    }
    if (req.method != "POST" || body.is_discarded()) {
        sendError(res, 400, "INVALID_ARGUMENT", "Bad request.");
        return;
    }
    if (rest == ":commit") {
        handleCommit(body, res);
        return;
    }
    for (const auto& [suffix, count] : {std::pair{std::string(":runQuery"), false},
                                        std::pair{std::string(":runAggregationQuery"), true}}) {
        // Tests whether the path ends with the suffix; the length check keeps the subtraction from
        // wrapping around. "/users/u1:runQuery" leaves the parent "users/u1", and a bare
        // ":runQuery" leaves an empty one.
        if (rest.size() >= suffix.size() &&
            rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) == 0) {
            std::string parent = rest.substr(0, rest.size() - suffix.size());
            if (!parent.empty() && parent[0] == '/')
                parent = parent.substr(1);
            handleQuery(parent, body, count, res);
            return;
        }
    }
    sendError(res, 404, "NOT_FOUND", "Unknown operation.");
}

// Works in two passes over the writes, first checking and then applying. Runs with m_mutex held by
// handle().
void FakeDocumentServer::handleCommit(const nlohmann::json& body, httplib::Response& res)
{
    const nlohmann::json writes = body.value("writes", nlohmann::json::array());
    // Stored ahead of the injected failure and the preconditions, so a retried commit appears once
    // per attempt, not once per success.
    m_commits.push_back(writes);
    if (m_failCommits > 0) {
        --m_failCommits;
        sendError(res, m_failStatus, m_failName, "Injected failure.");
        return;
    }
    const std::string prefix = "projects/" + m_projectID + "/databases/(default)/documents/";
    // Check every precondition first: a commit applies all of its writes or none.
    const auto pathOf = [&prefix](const nlohmann::json& write) {
        const nlohmann::json& name =
            write.contains("delete") ? write["delete"] : write["update"]["name"];
        return name.get<std::string>().substr(prefix.size());
    };
    for (const auto& write : writes) {
        const std::string path = pathOf(write);
        // Update times are compared as text, so the client must send back the exact string it
        // received. A document written or deleted since then fails here, before anything has
        // changed.
        if (write.contains("currentDocument") && write["currentDocument"].contains("updateTime")) {
            auto it = m_updateTimes.find(path);
            if (!m_documents.count(path) || it == m_updateTimes.end() ||
                it->second != write["currentDocument"]["updateTime"].get<std::string>()) {
                sendError(res, 400, "FAILED_PRECONDITION",
                          "the stored version does not match the required base version.");
                return;
            }
        } else if (write.contains("currentDocument")) {
            // The two directions answer differently: requiring a missing document gives 404, while
            // creating one that is already there gives 409.
            const bool mustExist = write["currentDocument"]["exists"].get<bool>();
            const bool exists = m_documents.count(path) > 0;
            if (mustExist && !exists) {
                sendError(res, 404, "NOT_FOUND", "No document to update.");
                return;
            }
            if (!mustExist && exists) {
                sendError(res, 409, "ALREADY_EXISTS", "Document already exists.");
                return;
            }
        }
    }
    for (const auto& write : writes) {
        const std::string path = pathOf(write);
        // Removes the update time along with the fields, so the two maps keep the same paths.
        // Deleting a document that does not exist changes nothing.
        if (write.contains("delete")) {
            m_documents.erase(path);
            m_updateTimes.erase(path);
            continue;
        }
        nlohmann::json incoming = write["update"].value("fields", nlohmann::json::object());
        // Indexing adds a null entry for a new path; it is made an object at once, because the
        // field helpers and the transforms below expect one.
        nlohmann::json& doc = m_documents[path];
        if (!doc.is_object())
            doc = nlohmann::json::object();
        m_updateTimes[path] = nextUpdateTime();
        // A masked field present in the write is set, a masked field absent from it is erased, and
        // unmasked fields stay. With a=1, b=2, c=3 stored, a write of a=5 under the mask a, b
        // leaves a=5 and c=3.
        if (write.contains("updateMask")) {
            for (const auto& fieldPath :
                 write["updateMask"].value("fieldPaths", nlohmann::json::array())) {
                const auto pieces = splitPath(fieldPath.get<std::string>());
                // fieldAt() needs a JSON it may change, so each lookup works on its own copy of
                // the incoming fields.
                nlohmann::json source = incoming;
                nlohmann::json* value = fieldAt(source, pieces, false);
                if (value)
                    *fieldAt(doc, pieces, true) = *value;
                else
                    eraseField(doc, pieces);
            }
        } else {
            // Without a mask the write replaces the document, and stored fields it does not
            // mention are gone.
            doc = incoming;
        }
        // Run after the fields are written, so an increment builds on the value this same write
        // may just have set.
        for (const auto& transform : write.value("updateTransforms", nlohmann::json::array())) {
            const auto pieces = splitPath(transform["fieldPath"].get<std::string>());
            nlohmann::json* target = fieldAt(doc, pieces, true);
            if (transform.contains("setToServerValue")) {
                *target = {{"timestampValue", nowText()}};
            } else if (transform.contains("increment")) {
                const nlohmann::json& by = transform["increment"];
                const double sum = numberOf(*target) + numberOf(by);
                // The sum stays an integer unless either side is a double: 5 plus 2 gives
                // integerValue "7", while a stored 1.5 plus 2 gives doubleValue 3.5.
                if (by.contains("integerValue") && !target->contains("doubleValue"))
                    *target = {{"integerValue", std::to_string(static_cast<long long>(sum))}};
                else
                    *target = {{"doubleValue", sum}};
            }
        }
    }
    // Comes after the writes are applied, so the client sees an error for a commit that took
    // effect. Repeating a create that requires a missing document then gets 409.
    if (m_loseCommitAnswers > 0) {
        --m_loseCommitAnswers;
        sendError(res, 503, "UNAVAILABLE", "The connection dropped before the answer.");
        return;
    }
    res.set_content(nlohmann::json{{"commitTime", nowText()}}.dump(), "application/json");
}

void FakeDocumentServer::handleQuery(const std::string& parent, const nlohmann::json& body,
                                     bool count, httplib::Response& res)
{
    if (m_failQueries > 0) {
        --m_failQueries;
        sendError(res, m_failStatus, m_failName, "Injected failure.");
        return;
    }
    // An aggregation request wraps the same structured query one level deeper, so everything below
    // serves both kinds.
    const nlohmann::json query =
        count ? body["structuredAggregationQuery"]["structuredQuery"] : body["structuredQuery"];
    const std::string collection = query["from"][0]["collectionId"].get<std::string>();
    // The parent "users/u1" with the collection "events" gives "users/u1/events/"; an empty parent
    // gives just "events/".
    const std::string prefix = (parent.empty() ? "" : parent + "/") + collection + "/";

    // Single and composite filters end up in one flat list, and a document must pass every entry.
    std::vector<nlohmann::json> filters;
    if (query.contains("where")) {
        const auto& where = query["where"];
        if (where.contains("fieldFilter"))
            filters.push_back(where["fieldFilter"]);
        if (where.contains("compositeFilter")) {
            for (const auto& f : where["compositeFilter"]["filters"])
                filters.push_back(f["fieldFilter"]);
        }
    }
    const std::string root = "projects/" + m_projectID + "/databases/(default)/documents/";
    nlohmann::json results = nlohmann::json::array();
    std::size_t matched = 0;
    const std::size_t limit =
        query.contains("limit") ? query["limit"].get<std::size_t>() : SIZE_MAX;
    // Points into m_documents instead of copying the fields. This holds because the mutex stays
    // locked and nothing below changes that map.
    std::vector<std::pair<std::string, const nlohmann::json*>> found;
    for (const auto& [path, fields] : m_documents) {
        // Keeps direct children only: "users/u1/events/e1" passes, while
        // "users/u1/events/e1/notes/n1" has a further slash after the prefix and is skipped.
        if (path.rfind(prefix, 0) != 0 || path.find('/', prefix.size()) != std::string::npos)
            continue;
        bool ok = true;
        for (const auto& f : filters) {
            nlohmann::json copy = fields;
            const nlohmann::json* value = fieldAt(copy, splitPath(f["field"]["fieldPath"]), false);
            // A document without the filtered field fails, whatever the operator.
            if (!value || !filterHolds(f["op"].get<std::string>(), *value, f["value"]))
                ok = false;
        }
        if (ok)
            found.emplace_back(path, &fields);
    }
    // One order field: documents without it are left out, as the database does; numbers
    // compare by value, timestamps and texts by their text.
    if (query.contains("orderBy") && !query["orderBy"].empty()) {
        const auto& order = query["orderBy"][0];
        const auto pieces = splitPath(order["field"]["fieldPath"].get<std::string>());
        const bool descending = order.value("direction", "ASCENDING") == "DESCENDING";
        const auto key = [&](const nlohmann::json& fields) -> std::optional<nlohmann::json> {
            nlohmann::json copy = fields;
            const nlohmann::json* value = fieldAt(copy, pieces, false);
            if (!value)
                return std::nullopt;
            return *value;
        };
        // Must come before the sort, whose comparison takes the key of both documents without
        // checking that there is one.
        std::erase_if(found, [&](const auto& item) { return !key(*item.second); });
        // The map yields paths in ascending order and a stable sort keeps it among equal keys, in
        // descending queries too.
        std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
            const nlohmann::json ka = *key(*a.second);
            const nlohmann::json kb = *key(*b.second);
            const bool numbers = (ka.contains("integerValue") || ka.contains("doubleValue")) &&
                                 (kb.contains("integerValue") || kb.contains("doubleValue"));
            const auto text = [](const nlohmann::json& v) {
                return v.empty() ? std::string() : v.begin()->dump();
            };
            const bool less = numbers ? numberOf(ka) < numberOf(kb) : text(ka) < text(kb);
            const bool greater = numbers ? numberOf(kb) < numberOf(ka) : text(kb) < text(ka);
            // Descending uses its own greater test and not the opposite of less, because a sort
            // comparison must return false for equal keys.
            return descending ? greater : less;
        });
    }
    for (const auto& [path, fields] : found) {
        // The limit applies after filtering and ordering, and caps a count too: three matches
        // under a limit of 2 are counted as 2.
        if (matched >= limit)
            break;
        ++matched;
        if (!count)
            results.push_back({{"document",
                                {{"name", root + path},
                                 {"fields", *fields},
                                 {"updateTime", m_updateTimes[path]}}},
                               {"readTime", nowText()}});
    }
    if (count) {
        results.push_back(
            {{"result",
              {{"aggregateFields", {{"count", {{"integerValue", std::to_string(matched)}}}}}}},
             {"readTime", nowText()}});
    } else if (results.empty()) {
        // A query without hits still answers with one entry that has a read time and no document,
        // so a client must not take the entry count for the number of hits.
        results.push_back({{"readTime", nowText()}});
    }
    res.set_content(results.dump(), "application/json");
}

} // namespace frambolt::test
