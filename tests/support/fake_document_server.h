#pragma once

// A stand-in for the cloud document database's REST interface on 127.0.0.1, for tests of
// the document client and of the services built on it. The database has no emulator that
// runs offline here, so this server answers the requests our client makes: read a document,
// commit writes (update masks, existence and update-time preconditions, server-time and
// increment transforms), run a collection query with equality, membership ("in") and range
// filters, an order and a limit, and count. Documents are kept in the REST wire form, each with the
// update time of its last write. It can refuse everything with PERMISSION_DENIED, fail the next
// commits or reads, apply a commit but lose its answer, and hold reads until several have arrived.

#include <nlohmann/json.hpp>

#include <QString>

#include <condition_variable>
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
    // Requests that carry this bearer token are refused with PERMISSION_DENIED, as the
    // database's rules refuse a caller without the rights (empty: none refused).
    void denyBearer(std::string token);
    // The next `count` commits fail with this HTTP status and canonical status name.
    void failNextCommits(int count, int httpStatus = 500, std::string status = "INTERNAL");
    // The next `count` document reads fail the same way.
    void failNextGets(int count, int httpStatus = 500, std::string status = "INTERNAL");
    // The next `count` queries fail the same way.
    void failNextQueries(int count, int httpStatus = 500, std::string status = "INTERNAL");
    // The next `count` commits are applied, but their answer is an UNAVAILABLE error, as when
    // the connection drops after the server committed.
    void loseNextCommitAnswers(int count);
    // The next `count` document reads wait until all of them have arrived, so each answers
    // with the same stored state (then they answer in arrival order).
    void holdGetsUntil(int count);
    // The next document read is answered from the state as it is when it arrives, but the
    // answer leaves only after releaseDelayedGetAnswer(), as a slow connection delivers it.
    void delayNextGetAnswer();
    // The same for the next request of any kind whose path contains `pathPart`
    // ("Usage/u1/events:runQuery"); releaseDelayedGetAnswer() lets it go.
    void delayNextAnswerTo(std::string pathPart);
    void releaseDelayedGetAnswer();
    // The update time of a stored document ("" when missing).
    std::string updateTime(const std::string& path) const;

    std::vector<Request> requests() const;
    // The "writes" arrays of every commit received, in order.
    std::vector<nlohmann::json> commits() const;

private:
    void handle(const httplib::Request& req, httplib::Response& res);
    void handleCommit(const nlohmann::json& body, httplib::Response& res);
    std::string nextUpdateTime();
    void handleQuery(const std::string& parent, const nlohmann::json& body, bool count,
                     httplib::Response& res);

    std::string m_projectID;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;

    mutable std::mutex m_mutex; // guards everything below
    std::map<std::string, nlohmann::json> m_documents;
    bool m_denyAll = false;
    std::string m_deniedBearer;
    int m_failCommits = 0;
    int m_failGets = 0;
    int m_failQueries = 0;
    int m_loseCommitAnswers = 0;
    int m_holdGets = 0; // reads still to arrive before the held ones answer
    int m_heldGets = 0; // reads waiting
    std::condition_variable m_getsArrived;
    bool m_delayNextGetAnswer = false;
    bool m_releaseDelayedAnswer = false;
    std::string m_delayedPathPart;
    std::condition_variable m_answerReleased;
    std::map<std::string, std::string> m_updateTimes;
    long long m_lastUpdateMicros = 0;
    int m_failStatus = 500;
    std::string m_failName = "INTERNAL";
    std::vector<Request> m_requests;
    std::vector<nlohmann::json> m_commits;
};

} // namespace frambolt::test
