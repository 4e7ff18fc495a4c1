#pragma once

// Stand-ins on 127.0.0.1 for the resumable upload services the publish clients speak to, for
// their tests: the cloud object storage (its emulator needs a download these machines cannot
// make) and the YouTube Data API's video upload and thumbnails. Each keeps what it received,
// can cut an upload after a number of bytes (keeping those bytes and answering 503, as a
// dropped connection leaves a resumable session) and records every request. Both also serve
// any further route a test adds to `server()` (the share function, X).

#include <nlohmann/json.hpp>

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace frambolt::test {

struct RecordedRequest {
    std::string method;
    std::string path;  // without the query
    std::string query; // decoded "name=value" pairs joined by "&", in order
    std::map<std::string, std::string> headers; // names in lower case
    std::size_t bodySize = 0;
    std::string body; // kept for bodies up to 64 KiB
};

// An httplib server on a port the OS picks, serving in its own thread, that records requests.
class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    virtual ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    QString host() const;    // "127.0.0.1:<port>"
    QString baseUrl() const; // "http://127.0.0.1:<port>"
    httplib::Server& server() { return *m_server; }

    std::vector<RecordedRequest> requests() const;
    void record(const httplib::Request& req, std::size_t bodySize, const std::string& body);

protected:
    void stop();
    mutable std::mutex m_mutex; // guards the state of this class and its subclasses

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::vector<RecordedRequest> m_requests;
};

// The storage's resumable upload under "/v0/b/<bucket>/o": start (returns
// "/upload/<n>" as X-Goog-Upload-URL), "upload, finalize" from an offset, query, DELETE of
// "/v0/b/<bucket>/o/<object>" and the public read "GET …/o/<object>?alt=media".
class FakeStorageServer : public LoopbackHttpServer {
public:
    struct StoredObject {
        std::string bytes;
        std::string contentType;
        nlohmann::json metadata; // the custom metadata object
        std::string contentDisposition;
    };

    FakeStorageServer();
    ~FakeStorageServer() override;

    // The next upload request keeps only this many bytes in total and answers 503.
    void cutNextUploadAt(std::size_t totalBytes);
    void failStartWith(int status, std::string body);

    std::optional<StoredObject> object(const std::string& name) const;
    // Stores or replaces an object as if it had been uploaded (or tampered with).
    void putObject(const std::string& name, StoredObject object);
    std::vector<std::string> objectNames() const;
    std::vector<std::string> deletedObjects() const;

private:
    struct Session {
        std::string name;
        std::string contentType;
        nlohmann::json metadata;
        std::string contentDisposition;
        std::size_t expectedSize = 0;
        std::string bytes;
        bool final = false;
    };
    std::map<int, Session> m_sessions;
    std::map<std::string, StoredObject> m_objects;
    std::vector<std::string> m_deleted;
    std::optional<std::size_t> m_cutAt;
    std::optional<std::pair<int, std::string>> m_startFailure;
    int m_nextSession = 1;
};

// The YouTube upload API: POST "/upload/youtube/v3/videos" opens a session at
// "/upload/session/<n>" (in "Location"); PUTs to it carry the file (from an offset with
// "Content-Range: bytes a-b/size") or ask its state ("Content-Range: bytes */size", answered
// 308 with "Range: bytes=0-<last>"); the finished upload answers {"id": videoID}. POST
// "/upload/youtube/v3/thumbnails/set" answers `thumbnailStatus`.
class FakeYouTubeServer : public LoopbackHttpServer {
public:
    FakeYouTubeServer();
    ~FakeYouTubeServer() override;

    void cutNextUploadAt(std::size_t totalBytes);
    // The next state queries answer 404, as for a session the server forgot.
    void expireSessions(int count);
    void setVideoID(std::string id);
    void setThumbnailReply(int status, std::string body);

    // The bytes of the finished upload; empty until one finished.
    std::string uploadedVideo() const;
    // Bytes received by every upload PUT together.
    std::size_t bytesReceived() const;
    std::string thumbnailBody() const;

private:
    struct Session {
        std::size_t expectedSize = 0;
        std::string bytes;
        bool final = false;
    };
    std::map<int, Session> m_sessions;
    std::optional<std::size_t> m_cutAt;
    int m_expire = 0;
    std::string m_videoID = "vid123";
    int m_thumbnailStatus = 200;
    std::string m_thumbnailBody = "{}";
    std::string m_uploaded;
    std::string m_thumbnail;
    std::size_t m_received = 0;
    int m_nextSession = 1;
};

} // namespace frambolt::test
