/*
 * Runs HttpClient against sockets on the loopback address, so that time-outs, cut connections and
 * file uploads pass through the real network code. A test registers a handler on the fixture's
 * server, sends a request from its own thread, and waits for the callback before it checks
 * anything. Many handlers run on the server's threads and write to locals of the test by
 * reference; these are read after the reply has arrived. A response with an error status counts as
 * a result, while time-outs, cancellation, file trouble and broken transport arrive as an
 * HttpError with a kind.
 */
#include "cloud/http_client.h"

#include "cloud_test_support.h"
#include "raw_reply_server.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTcpServer>

#include <atomic>
#include <chrono>
#include <thread>

namespace frambolt {
namespace {

using test::Await;

// A loopback HTTP server on a port the OS picks, serving in its own thread.
class LoopbackServer {
public:
    LoopbackServer()
    {
        // Binding comes before the thread starts, so the port is known to url() as soon as the
        // constructor returns. listen_after_bind() then blocks until stop(), which is why it needs
        // a thread of its own.
        m_port = server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { server.listen_after_bind(); });
        // Waiting here keeps a very short test from reaching stop() in the destructor before the
        // server has begun to run.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer()
    {
        // stop() makes listen_after_bind() return, so it must precede join(), which would
        // otherwise wait forever. Destroying the thread without joining it would terminate the
        // process.
        server.stop();
        m_thread.join();
    }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }
    httplib::Server server;

private:
    int m_port = 0;
    std::thread m_thread;
};

class HttpClientTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the client is gone before the server stops and
    // its thread is joined.
    LoopbackServer loopback;
    HttpClient client;
};

TEST_F(HttpClientTest, JsonRequestAndErrorStatusAreResponses)
{
    std::string seenType, seenBody, seenHeader;
    loopback.server.Post("/echo", [&](const httplib::Request& req, httplib::Response& res) {
        seenType = req.get_header_value("Content-Type");
        seenHeader = req.get_header_value("X-Test");
        seenBody = req.body;
        res.status = 418;
        res.set_content(R"({"error":{"message":"TEAPOT"}})", "application/json");
    });
    HttpRequest request = HttpRequest::json("POST", loopback.url("/echo"), {{"a", 1}});
    request.headers.emplace_back("X-Test", "yes");
    Await<HttpResult> result;
    client.send(request, result.callback());
    auto& r = result.wait();
    // Status 418 must still fill the value side; isSuccess() is what tells it from a good reply.
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->status, 418);
    EXPECT_FALSE(r->isSuccess());
    EXPECT_EQ(r->json()->at("error").at("message"), "TEAPOT");
    EXPECT_EQ(seenType, "application/json");
    EXPECT_EQ(seenHeader, "yes");
    EXPECT_EQ(seenBody, R"({"a":1})");
}

TEST_F(HttpClientTest, IdleAndTotalTimeOutsAndCancellation)
{
    // Captures nothing, because it may still be sleeping after the client has given up and the
    // test body has ended.
    loopback.server.Get("/silent", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        res.set_content("late", "text/plain");
    });
    // Trickles one byte every 100 ms: never idle, but slow overall.
    loopback.server.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
        // The provider is called again and again after this handler has returned, so its counter
        // lives on the heap, shared with the lambda.
        auto sent = std::make_shared<int>(0);
        res.set_chunked_content_provider("text/plain", [sent](size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // Twenty calls write one byte each and the 21st ends the body, so a full reply takes
            // about 2.1 seconds, far beyond the 500 ms total limit used below.
            if (++*sent > 20) {
                sink.done();
                return true;
            }
            return sink.write("x", 1);
        });
    });

    HttpRequest idle;
    idle.url = loopback.url("/silent");
    // Well under the handler's 1500 ms of silence, so the limit passes before the first byte of
    // the reply.
    idle.idleTimeoutMs = 200;
    Await<HttpResult> idleResult;
    client.send(idle, idleResult.callback());
    ASSERT_FALSE(idleResult.wait().has_value());
    EXPECT_EQ(idleResult.wait().error().kind, HttpError::Kind::timedOut);
    EXPECT_EQ(idleResult.wait().error().code, HttpError::timedOutCode);

    HttpRequest total;
    total.url = loopback.url("/trickle");
    // Ten times the gap between two bytes, so the idle limit cannot be what ends this request; the
    // total limit must do it at about the fifth byte.
    total.idleTimeoutMs = 1000;
    total.totalTimeoutMs = 500;
    Await<HttpResult> totalResult;
    client.send(total, totalResult.callback());
    ASSERT_FALSE(totalResult.wait().has_value());
    EXPECT_EQ(totalResult.wait().error().kind, HttpError::Kind::timedOut);

    HttpRequest slow;
    slow.url = loopback.url("/silent");
    Await<HttpResult> cancelled;
    HttpCall call = client.send(slow, cancelled.callback());
    EXPECT_TRUE(call.isRunning());
    // Cancelling does not drop the callback: it still arrives, with its own error kind, so a
    // caller waiting for an outcome is released.
    call.cancel();
    ASSERT_FALSE(cancelled.wait().has_value());
    EXPECT_EQ(cancelled.wait().error().kind, HttpError::Kind::cancelled);
}

TEST_F(HttpClientTest, UploadStreamsTheFileAndReportsFileAndTransportErrors)
{
    std::atomic<size_t> received{0};
    std::string firstBytes;
    loopback.server.Put("/upload", [&](const httplib::Request& req, httplib::Response& res) {
        received = req.body.size();
        firstBytes = req.body.substr(0, 4);
        res.set_content("{}", "application/json");
    });
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.bin");
    {
        // The inner block destroys the QFile, which flushes and closes it before the upload reads
        // the path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray chunk(1 << 20, 'v');
        // Replaces four bytes with four, so the chunk stays 1 MiB. With the four chunks that
        // follow, the file is 5 MiB, or 5 << 20 bytes.
        chunk.replace(0, 4, "HEAD");
        file.write(chunk);
        for (int i = 0; i < 4; ++i)
            file.write(QByteArray(1 << 20, 'w'));
    }
    HttpRequest upload;
    upload.method = "PUT";
    upload.url = loopback.url("/upload");
    upload.uploadFilePath = path;
    Await<HttpResult> done;
    client.send(upload, done.callback());
    ASSERT_TRUE(done.wait().has_value());
    EXPECT_EQ(received.load(), 5u << 20);
    EXPECT_EQ(firstBytes, "HEAD");

    // The rest of the request stays as it was when it succeeded, so the path alone accounts for
    // the failure.
    upload.uploadFilePath = dir.filePath("missing.bin");
    Await<HttpResult> missing;
    client.send(upload, missing.callback());
    ASSERT_FALSE(missing.wait().has_value());
    EXPECT_EQ(missing.wait().error().kind, HttpError::Kind::file);

    // A port nobody listens on: the server socket is closed before the request.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    HttpRequest refused;
    // The query carries a marker that must not turn up in the error's message.
    refused.url = QUrl(QStringLiteral("http://127.0.0.1:%1/?key=secret-key").arg(port));
    Await<HttpResult> transport;
    client.send(refused, transport.callback());
    ASSERT_FALSE(transport.wait().has_value());
    EXPECT_EQ(transport.wait().error().kind, HttpError::Kind::transport);
    EXPECT_FALSE(transport.wait().error().message.contains("secret-key"));
}

TEST_F(HttpClientTest, UploadSendsARangeOfTheFileWithProgress)
{
    std::string received;
    loopback.server.Put("/range", [&](const httplib::Request& req, httplib::Response& res) {
        received = req.body;
        res.set_content("{}", "application/json");
    });
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.bin");
    QByteArray bytes(300'000, Qt::Uninitialized);
    // The pattern repeats only every 251 bytes (0, 7, 14 and so on), so a range read from a
    // slightly wrong offset does not match.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 251);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    struct Case {
        qint64 offset;
        // A negative length means up to the end of the file.
        qint64 length;
    };
    // The whole file, a tail of 176,543 bytes, a piece from the middle, and a range that starts
    // exactly at the end. The last is valid and sends an empty body.
    for (const Case c : {Case{0, -1}, Case{123'457, -1}, Case{1000, 5000}, Case{300'000, -1}}) {
        SCOPED_TRACE(c.offset);
        HttpRequest upload;
        upload.method = "PUT";
        upload.url = loopback.url("/range");
        upload.uploadFilePath = path;
        upload.uploadFileOffset = c.offset;
        upload.uploadFileLength = c.length;
        qint64 lastSent = -1, lastTotal = -1;
        upload.uploadProgress = [&](qint64 sent, qint64 total) {
            lastSent = sent;
            lastTotal = total;
        };
        Await<HttpResult> done;
        client.send(upload, done.callback());
        ASSERT_TRUE(done.wait().has_value());
        const qint64 length = c.length < 0 ? bytes.size() - c.offset : c.length;
        // Compared inside EXPECT_TRUE so that a mismatch does not print up to 300,000 bytes.
        EXPECT_TRUE(QByteArray::fromStdString(received) == bytes.mid(c.offset, length));
        if (length > 0) {
            // Progress counts against the range, not the file: the 5000-byte case must end at 5000
            // of 5000. The empty range is exempt, as it may have nothing to report.
            EXPECT_EQ(lastSent, length);
            EXPECT_EQ(lastTotal, length);
        }
    }

    // A range outside the file is a file error, and nothing is sent.
    for (const Case c : {Case{300'001, -1}, Case{-1, 10}, Case{299'990, 11}}) {
        HttpRequest outside;
        outside.method = "PUT";
        outside.url = loopback.url("/range");
        outside.uploadFilePath = path;
        // The cases start one byte past the end, start before the beginning, and start inside but
        // end at 300,001, one byte too far.
        outside.uploadFileOffset = c.offset;
        outside.uploadFileLength = c.length;
        Await<HttpResult> refused;
        client.send(outside, refused.callback());
        ASSERT_FALSE(refused.wait().has_value());
        EXPECT_EQ(refused.wait().error().kind, HttpError::Kind::file);
    }
}

TEST_F(HttpClientTest, StreamedCallsHandOverTheHeadThenThePiecesInOrder)
{
    loopback.server.Post("/pieces", [](const httplib::Request&, httplib::Response& res) {
        res.status = 400;
        auto sent = std::make_shared<int>(0);
        res.set_chunked_content_provider("text/plain", [sent](size_t, httplib::DataSink& sink) {
            if (*sent == 5) {
                sink.done();
                return true;
            }
            const std::string piece = std::to_string((*sent)++) + ";";
            return sink.write(piece.data(), piece.size());
        });
    });
    loopback.server.Post("/cut", [](const httplib::Request&, httplib::Response& res) {
        // Promises 1000 bytes and closes the connection after 7.
        res.set_content_provider(1000, "text/plain",
                                 [](size_t offset, size_t, httplib::DataSink& sink) {
                                     // The second call comes with offset 7; returning false makes
                                     // the server give up the response with 993 bytes still owed.
                                     if (offset > 0)
                                         return false;
                                     return sink.write("partial", 7);
                                 });
    });
    QStringList events;
    QByteArray body;
    // The outer optional says whether done was called at all, the expected inside it how the call
    // ended.
    std::optional<std::expected<void, HttpError>> done;
    HttpStreamHandlers handlers;
    handlers.head = [&](const HttpResponseHead& head) {
        events << QStringLiteral("head %1 %2")
                      .arg(head.status)
                      .arg(QString(head.header("content-type")));
    };
    handlers.chunk = [&](const QByteArray& piece) {
        // The network may join or split the server's five pieces, so a run of chunks is logged as
        // one event. The order of head and chunks is checked through events, the bytes through
        // body.
        if (events.isEmpty() || events.last() != "chunk")
            events << "chunk";
        body += piece;
    };
    handlers.done = [&](std::expected<void, HttpError> result) { done = result; };
    client.stream(HttpRequest::json("POST", loopback.url("/pieces"), {}), handlers);
    ASSERT_TRUE(test::waitUntil([&] { return done.has_value(); }));
    // An error status is a response like any other.
    EXPECT_TRUE(done->has_value());
    EXPECT_EQ(events, QStringList({"head 400 text/plain", "chunk"}));
    EXPECT_EQ(body, "0;1;2;3;4;");

    // Without this reset the next wait would return at once with the first call's result.
    done.reset();
    body.clear();
    client.stream(HttpRequest::json("POST", loopback.url("/cut"), {}), handlers);
    ASSERT_TRUE(test::waitUntil([&] { return done.has_value(); }));
    ASSERT_FALSE(done->has_value());
    EXPECT_EQ(done->error().kind, HttpError::Kind::transport);
}

TEST_F(HttpClientTest, StreamedBodyShortOfItsLengthFailsAndAChunkedOneSaysSo)
{
    QByteArray body;
    QByteArray chunks;
    for (int i = 0; i < 20; ++i) {
        // 200 bytes is c8 in hexadecimal, the size line of each chunk. Twenty pieces make 4000
        // bytes, and each has its own letter, so a lost or swapped piece shows.
        const QByteArray piece(200, char('a' + i));
        chunks += "c8\r\n" + piece + "\r\n";
        body += piece;
    }
    struct Case {
        const char* name;
        QByteArray reply;
        // Whether the call must succeed. A reply with neither length nor chunks ends when the
        // connection closes, so it counts as whole; the first case lacks just one byte of its
        // promised 4001.
        bool complete;
        bool chunked;
    };
    const Case cases[] = {
        {"length, cut short", "HTTP/1.1 200 OK\r\nContent-Length: 4001\r\n\r\n" + body, false,
         false},
        {"length, whole", "HTTP/1.1 200 OK\r\nContent-Length: 4000\r\n\r\n" + body, true, false},
        {"closed by the server, no length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body,
         true, false},
        {"chunked, terminated",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks + "0\r\n\r\n", true,
         true},
    };
    // Whether Qt notices a cut depends on whether the end of the bytes and the close of the
    // connection reach it together, so every case runs many times, closed at once and late.
    constexpr int rounds = 25;
    for (const Case& c : cases) {
        for (const int closeDelayMs : {0, 10}) {
            test::RawReplyServer server(c.reply, closeDelayMs);
            int outcomes[2] = {0, 0}; // failed, succeeded
            for (int round = 0; round < rounds; ++round) {
                QByteArray received;
                // Stays empty until the head arrives, and an empty optional equals neither true
                // nor false, so the comparison below also proves that head was called.
                std::optional<bool> chunked;
                std::optional<std::expected<void, HttpError>> done;
                HttpStreamHandlers handlers;
                handlers.head = [&](const HttpResponseHead& head) { chunked = head.isChunked(); };
                handlers.chunk = [&](const QByteArray& piece) { received += piece; };
                handlers.done = [&](std::expected<void, HttpError> result) { done = result; };
                client.stream(HttpRequest::json("POST", server.url(), {{"round", round}}),
                              handlers);
                ASSERT_TRUE(test::waitUntil([&] { return done.has_value(); })) << c.name;
                EXPECT_EQ(chunked, c.chunked) << c.name;
                // The bool serves as index: false counts in slot 0, true in slot 1.
                ++outcomes[done->has_value()];
                if (done->has_value()) {
                    EXPECT_EQ(received, body) << c.name;
                } else {
                    EXPECT_EQ(done->error().kind, HttpError::Kind::transport) << c.name;
                    EXPECT_FALSE(done->error().message.isEmpty()) << c.name;
                }
            }
            // All 25 rounds must land in the expected slot, so a cut that slips through even once
            // fails the case.
            EXPECT_EQ(outcomes[c.complete], rounds) << c.name << " closed after " << closeDelayMs;
        }
    }
}

} // namespace
} // namespace frambolt
