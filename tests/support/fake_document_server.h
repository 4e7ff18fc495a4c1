#pragma once

// A stand-in for the cloud document database's REST interface on 127.0.0.1, for tests of
// the document client and of the services built on it. The database has no emulator that
// runs offline here, so this server answers the requests our client makes: read a document,
// commit writes (update masks, preconditions, server-time and increment transforms), run a
// collection query with equality filters and a limit, and count. Documents are kept in the
// REST wire form. It can refuse everything with PERMISSION_DENIED or fail the next commits.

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

class FakeDocumentServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string authorization;
        nlohmann::json body;
    };

    explicit FakeDocumentServer(std::string projectID = "demo-frambolt");
    ~FakeDocumentServer();
    FakeDocumentServer(const FakeDocumentServer&) = delete;
    FakeDocumentServer& operator=(const FakeDocumentServer&) = delete;

    // "127.0.0.1:<port>", the form of FIRESTORE_EMULATOR_HOST.
    QString host() const;

    // Fields of a document in wire form; `path` is "users/abc".
    void put(const std::string& path, nlohmann::json fields);
    std::optional<nlohmann::json> fields(const std::string& path) const;

    void setDenyAll(bool deny);
    // The next `count` commits fail with this HTTP status and canonical status name.
    void failNextCommits(int count, int httpStatus = 500, std::string status = "INTERNAL");
    // The next `count` document reads fail the same way.
    void failNextGets(int count, int httpStatus = 500, std::string status = "INTERNAL");

    std::vector<Request> requests() const;
    // The "writes" arrays of every commit received, in order.
    std::vector<nlohmann::json> commits() const;

private:
    void handle(const httplib::Request& req, httplib::Response& res);
    void handleCommit(const nlohmann::json& body, httplib::Response& res);
    void handleQuery(const std::string& parent, const nlohmann::json& body, bool count,
                     httplib::Response& res);

    std::string m_projectID;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;

    mutable std::mutex m_mutex; // guards everything below
    std::map<std::string, nlohmann::json> m_documents;
    bool m_denyAll = false;
    int m_failCommits = 0;
    int m_failGets = 0;
    int m_failStatus = 500;
    std::string m_failName = "INTERNAL";
    std::vector<Request> m_requests;
    std::vector<nlohmann::json> m_commits;
};

} // namespace frambolt::test
