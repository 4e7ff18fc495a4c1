/*
 * Plays the server side of two resumable upload protocols on a loopback port, so tests can break
 * uploads off and watch the client resume. The base server runs the listening thread and records
 * requests; the storage and video servers register their routes on it in their constructors. In
 * both, a first request opens a numbered session and returns its address, later requests append
 * bytes at an offset, and a status query reports how much has arrived. Handlers share their state
 * with the test's thread under m_mutex, but let go of it while a body streams in and before they
 * call record(), which locks it itself.
 */
#include "support/fake_upload_servers.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <limits>

namespace frambolt::test {

namespace {

// Bounds only the copy of a body kept in the request record; uploaded content is stored in full by
// the sessions.
constexpr std::size_t keptBodyBytes = 64 * 1024;

std::string lowerCase(std::string text)
{
    // Goes through unsigned char because tolower() is undefined for negative values, which a plain
    // char can hold for bytes outside ASCII.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Reads the body into `bytes`, keeping at most `limit` of it; false when it was cut there.
// The rest is read and dropped rather than left unread: closing on unread data resets the
// connection, and Qt quietly sends a request again when its connection drops before any answer,
// so the client would not see every cut.
bool readInto(const httplib::ContentReader& reader, std::mutex& mutex, std::string& bytes,
              std::size_t limit, std::size_t& received)
{
    bool cut = false;
    reader([&](const char* data, size_t length) {
        // Locked per chunk and not for the whole body, so other requests and the test are not shut
        // out during a long upload. The caller must therefore not hold the mutex.
        std::lock_guard lock(mutex);
        received += length;
        // The limit applies to everything stored, including bytes from earlier requests. With a
        // limit of 100 and 80 stored, a chunk of 50 adds 20 and marks the cut; later chunks find
        // no room. The comparison keeps the unsigned subtraction from wrapping.
        const std::size_t room = limit > bytes.size() ? limit - bytes.size() : 0;
        bytes.append(data, std::min(length, room));
        // A chunk that exactly fills the room is not a cut; at least one byte must have been
        // dropped.
        cut = cut || length > room;
        return true;
    });
    return !cut;
}

// Tells the client that the attempt failed although the bytes up to the cut are kept, so it has to
// ask for the state before it goes on.
void answerCut(httplib::Response& res)
{
    res.status = 503;
    res.set_header("Connection", "close");
    res.set_content(R"({"error":{"message":"Backend Error"}})", "application/json");
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer() : m_server(std::make_unique<httplib::Server>())
{
    // One answer per connection: stop() waits for every open connection, and one the client
    // keeps alive would hold it for the server's keep-alive time (five seconds).
    m_server->set_keep_alive_max_count(1);
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() has no effect before the loop runs, so a server destroyed right after its
    // construction could otherwise wait in join() forever.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    stop();
}

// May be called more than once: the derived destructors call it and the base destructor does so
// again, when the thread is no longer joinable.
void LoopbackHttpServer::stop()
{
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString LoopbackHttpServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString LoopbackHttpServer::baseUrl() const
{
    return QStringLiteral("http://") + host();
}

std::vector<RecordedRequest> LoopbackHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void LoopbackHttpServer::record(const httplib::Request& req, std::size_t bodySize,
                                const std::string& body)
{
    RecordedRequest recorded;
    recorded.method = req.method;
    recorded.path = req.path;
    std::string query;
    // Puts the query text together from the parsed parameters, for example name=a&alt=media, so it
    // need not match the sent text character by character.
    for (const auto& [name, value] : req.params)
        query += (query.empty() ? "" : "&") + name + "=" + value;
    recorded.query = query;
    // Header names are matched without regard to case, so tests can look them up in lower case. If
    // a name occurs twice, the later value replaces the earlier one.
    for (const auto& [name, value] : req.headers)
        recorded.headers[lowerCase(name)] = value;
    // The size is the full count even where the body kept is shorter: an upload of 100000 bytes is
    // recorded with that size and at most 65536 bytes of content.
    recorded.bodySize = bodySize;
    recorded.body = body.substr(0, keptBodyBytes);
    std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(recorded));
}

// --- storage ---

FakeStorageServer::FakeStorageServer()
{
    // Opens a session: the metadata in the body and the announced type and length are kept for the
    // moment the upload completes. No object exists yet.
    server().Post(
        R"(/v0/b/([^/]+)/o)", [this](const httplib::Request& req, httplib::Response& res) {
            record(req, req.body.size(), req.body);
            std::lock_guard lock(m_mutex);
            // The failure is not cleared here, so it answers later starts as well, and it comes
            // before the header checks.
            if (m_startFailure) {
                res.status = m_startFailure->first;
                res.set_content(m_startFailure->second, "application/json");
                return;
            }
            if (req.get_header_value("X-Goog-Upload-Protocol") != "resumable" ||
                req.get_header_value("X-Goog-Upload-Command") != "start") {
                res.status = 400;
                return;
            }
            const auto metadata = nlohmann::json::parse(req.body, nullptr, false);
            Session session;
            session.name = req.get_param_value("name");
            session.contentType = req.get_header_value("X-Goog-Upload-Header-Content-Type");
            // The length header must hold a number, since the conversion throws otherwise. The
            // upload becomes an object only when exactly this many bytes are stored.
            session.expectedSize =
                std::stoull(req.get_header_value("X-Goog-Upload-Header-Content-Length"));
            if (metadata.is_object() && metadata.contains("metadata"))
                session.metadata = metadata["metadata"];
            if (metadata.is_object() && metadata.contains("contentDisposition") &&
                metadata["contentDisposition"].is_string())
                session.contentDisposition = metadata["contentDisposition"];
            const int id = m_nextSession++;
            m_sessions[id] = std::move(session);
            res.set_header("X-Goog-Upload-Status", "active");
            res.set_header("X-Goog-Upload-URL",
                           (baseUrl() + QStringLiteral("/upload/%1").arg(id)).toStdString());
        });
    // Takes a content reader so that the body arrives in chunks, which lets readInto() stop
    // storing at the cut.
    server().Post(R"(/upload/(\d+))", [this](const httplib::Request& req, httplib::Response& res,
                                             const httplib::ContentReader& reader) {
        const int id = std::stoi(req.matches[1]);
        const std::string command = req.get_header_value("X-Goog-Upload-Command");
        std::unique_lock lock(m_mutex);
        const auto found = m_sessions.find(id);
        if (found == m_sessions.end()) {
            // record() locks the mutex itself, so the lock is given up first; the same holds for
            // the other early returns.
            lock.unlock();
            record(req, 0, {});
            res.status = 404;
            return;
        }
        Session& session = found->second;
        // Reports the stored size, which is the offset from which the client should continue.
        // Reads the session, so it must be called with the lock held.
        const auto answerState = [&session, &res] {
            res.set_header("X-Goog-Upload-Status", session.final ? "final" : "active");
            res.set_header("X-Goog-Upload-Size-Received", std::to_string(session.bytes.size()));
            if (session.final) {
                res.set_content(nlohmann::json{{"name", session.name},
                                               {"bucket", "demo-frambolt.appspot.com"},
                                               {"contentType", session.contentType},
                                               {"size", std::to_string(session.bytes.size())},
                                               {"metadata", session.metadata}}
                                    .dump(),
                                "application/json");
            }
        };
        if (command == "query") {
            answerState();
            lock.unlock();
            record(req, 0, {});
            return;
        }
        const std::size_t offset = std::stoull(req.get_header_value("X-Goog-Upload-Offset"));
        // An offset past the stored bytes would leave a gap, so it is refused.
        if (offset > session.bytes.size()) {
            lock.unlock();
            record(req, 0, {});
            res.status = 400;
            return;
        }
        // An offset below the stored size drops what lies after it: with 100 bytes stored and
        // offset 60, the last 40 are discarded and sent again.
        session.bytes.resize(offset);
        const std::size_t limit = m_cutAt.value_or(std::numeric_limits<std::size_t>::max());
        // Used up by this one request, so the retry after a cut goes through.
        m_cutAt.reset();
        std::string* bytes = &session.bytes;
        // Must be released before the read, as readInto() locks the same mutex for each chunk. The
        // session is still referenced meanwhile, so no other handler may remove it.
        lock.unlock();
        std::size_t received = 0;
        const bool whole = readInto(reader, m_mutex, *bytes, limit, received);
        record(req, received, {});
        lock.lock();
        // What was stored up to the limit stays in the session, and the next query reports it.
        if (!whole) {
            answerCut(res);
            return;
        }
        // The command may name several actions, hence the search within it. Finalizing with a size
        // other than the announced one leaves the session active and creates no object.
        if (command.find("finalize") != std::string::npos &&
            session.bytes.size() == session.expectedSize) {
            session.final = true;
            m_objects[session.name] = {session.bytes, session.contentType, session.metadata,
                                       session.contentDisposition};
        }
        answerState();
    });
    // Public reads of a stored object, as the download endpoint serves them.
    server().Get(R"(/v0/b/([^/]+)/o/(.+))",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     record(req, 0, {});
                     // Slashes inside an object name arrive escaped: images%2Fa.png becomes
                     // images/a.png, the form used as the key. The false argument leaves a plus
                     // sign as it is.
                     const std::string name = httplib::detail::decode_url(req.matches[2], false);
                     std::lock_guard lock(m_mutex);
                     const auto found = m_objects.find(name);
                     // Content is served only when alt=media is asked for; anything else gets the
                     // same 404 as an unknown name.
                     if (req.get_param_value("alt") != "media" || found == m_objects.end()) {
                         res.status = 404;
                         return;
                     }
                     res.set_content(found->second.bytes, found->second.contentType);
                 });
    server().Delete(R"(/v0/b/([^/]+)/o/(.+))",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        record(req, 0, {});
                        const std::string name = httplib::detail::decode_url(req.matches[2], false);
                        std::lock_guard lock(m_mutex);
                        // Deleting an unknown name, or the same one twice, gives 404 and is not
                        // listed among the deleted objects.
                        if (m_objects.erase(name) == 0) {
                            res.status = 404;
                            return;
                        }
                        m_deleted.push_back(name);
                        res.status = 204;
                    });
}

FakeStorageServer::~FakeStorageServer()
{
    // Stops the server here and not just in the base destructor, because the handlers use members
    // of this class, which are gone by the time the base destructor runs.
    stop();
}

void FakeStorageServer::cutNextUploadAt(std::size_t totalBytes)
{
    // The figure is a total for the session, not for one request: a cut at 100 during a request
    // that starts at offset 60 keeps 40 new bytes.
    std::lock_guard lock(m_mutex);
    m_cutAt = totalBytes;
}

void FakeStorageServer::failStartWith(int status, std::string body)
{
    std::lock_guard lock(m_mutex);
    m_startFailure = std::make_pair(status, std::move(body));
}

// Puts an object in place without a session or a recorded request, replacing one of the same name.
void FakeStorageServer::putObject(const std::string& name, StoredObject object)
{
    std::lock_guard lock(m_mutex);
    m_objects[name] = std::move(object);
}

std::vector<std::string> FakeStorageServer::objectNames() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> names;
    for (const auto& [name, object] : m_objects)
        names.push_back(name);
    return names;
}

std::optional<FakeStorageServer::StoredObject>
FakeStorageServer::object(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_objects.find(name);
    if (found == m_objects.end())
        return std::nullopt;
    return found->second;
}

std::vector<std::string> FakeStorageServer::deletedObjects() const
{
    std::lock_guard lock(m_mutex);
    return m_deleted;
}

// --- YouTube ---

FakeYouTubeServer::FakeYouTubeServer()
{
    server().Post("/upload/youtube/v3/videos", [this](const httplib::Request& req,
                                                      httplib::Response& res) {
        record(req, req.body.size(), req.body);
        std::lock_guard lock(m_mutex);
        Session session;
        session.expectedSize = std::stoull(req.get_header_value("X-Upload-Content-Length"));
        const int id = m_nextSession++;
        m_sessions[id] = session;
        // Both %1 markers take the id, so session 3 gets /upload/session/3?upload_id=secret3. The
        // route below matches on the path and finds the session by its number there.
        res.set_header("Location",
                       (baseUrl() + QStringLiteral("/upload/session/%1?upload_id=secret%1").arg(id))
                           .toStdString());
    });
    server().Put(R"(/upload/session/(\d+))", [this](const httplib::Request& req,
                                                    httplib::Response& res,
                                                    const httplib::ContentReader& reader) {
        const int id = std::stoi(req.matches[1]);
        const std::string range = req.get_header_value("Content-Range");
        std::unique_lock lock(m_mutex);
        const auto found = m_sessions.find(id);
        const bool isQuery = range.rfind("bytes */", 0) == 0;
        // Expiry affects status queries only, and the session itself stays: after
        // expireSessions(2) two queries get 404 and a third is answered normally.
        if (found == m_sessions.end() || (isQuery && m_expire > 0)) {
            if (isQuery && m_expire > 0)
                --m_expire;
            lock.unlock();
            record(req, 0, {});
            res.status = 404;
            res.set_content(R"({"error":{"message":"Not Found"}})", "application/json");
            return;
        }
        Session& session = found->second;
        const auto answerState = [this, &session, &res] {
            if (session.final) {
                res.status = 200;
                res.set_content(nlohmann::json{{"id", m_videoID}}.dump(), "application/json");
                return;
            }
            res.status = 308;
            // The end position is inclusive, so 100 stored bytes are reported as bytes=0-99. With
            // nothing stored the header is left out, since size minus one would wrap around.
            if (!session.bytes.empty())
                res.set_header("Range", "bytes=0-" + std::to_string(session.bytes.size() - 1));
        };
        if (isQuery) {
            answerState();
            lock.unlock();
            record(req, 0, {});
            return;
        }
        std::size_t offset = 0;
        // Skips the six characters of "bytes " and reads up to the dash: "bytes 100-199/200" gives
        // 100. A request without the header starts at 0.
        if (!range.empty())
            offset = std::stoull(range.substr(6, range.find('-') - 6));
        if (offset > session.bytes.size()) {
            lock.unlock();
            record(req, 0, {});
            res.status = 400;
            return;
        }
        // Continuing from an earlier offset discards the bytes after it, so they are not stored
        // twice.
        session.bytes.resize(offset);
        const std::size_t limit = m_cutAt.value_or(std::numeric_limits<std::size_t>::max());
        m_cutAt.reset();
        std::string* bytes = &session.bytes;
        lock.unlock();
        std::size_t received = 0;
        const bool whole = readInto(reader, m_mutex, *bytes, limit, received);
        record(req, received, {});
        lock.lock();
        // Counts bytes that arrived, including those dropped after a cut and those sent again. If
        // 100 bytes arrive, the cut keeps 60 and the client resends 40, the total is 140, which
        // shows a test how much was repeated.
        m_received += received;
        if (!whole) {
            answerCut(res);
            return;
        }
        // There is no finalize command here; reaching the announced size completes the upload.
        // Until then the answer is 308 with the range so far.
        if (session.bytes.size() == session.expectedSize) {
            session.final = true;
            m_uploaded = session.bytes;
        }
        answerState();
    });
    server().Post("/upload/youtube/v3/thumbnails/set",
                  [this](const httplib::Request& req, httplib::Response& res) {
                      // The record gets the size but not the content, which is kept in full in
                      // m_thumbnail, even when the configured reply is an error.
                      record(req, req.body.size(), {});
                      std::lock_guard lock(m_mutex);
                      m_thumbnail = req.body;
                      res.status = m_thumbnailStatus;
                      res.set_content(m_thumbnailBody, "application/json");
                  });
}

FakeYouTubeServer::~FakeYouTubeServer()
{
    // As in the storage server, the handlers must have ended before this class's members are
    // destroyed.
    stop();
}

void FakeYouTubeServer::cutNextUploadAt(std::size_t totalBytes)
{
    std::lock_guard lock(m_mutex);
    m_cutAt = totalBytes;
}

void FakeYouTubeServer::expireSessions(int count)
{
    std::lock_guard lock(m_mutex);
    m_expire = count;
}

void FakeYouTubeServer::setVideoID(std::string id)
{
    std::lock_guard lock(m_mutex);
    // Read when an answer is built, so a change also applies to later queries of a session that is
    // already complete.
    m_videoID = std::move(id);
}

void FakeYouTubeServer::setThumbnailReply(int status, std::string body)
{
    std::lock_guard lock(m_mutex);
    m_thumbnailStatus = status;
    m_thumbnailBody = std::move(body);
}

std::string FakeYouTubeServer::uploadedVideo() const
{
    std::lock_guard lock(m_mutex);
    // Holds the content of the upload completed last; one that was cut or is still running does
    // not show up here.
    return m_uploaded;
}

std::size_t FakeYouTubeServer::bytesReceived() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::string FakeYouTubeServer::thumbnailBody() const
{
    std::lock_guard lock(m_mutex);
    return m_thumbnail;
}

} // namespace frambolt::test
