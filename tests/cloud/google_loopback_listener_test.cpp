// The loopback listener of Google sign-in, driven over real sockets as a browser (or another
// local process) would.

#include "cloud/google_loopback_listener.h"

#include "google_browser_support.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QStringList>
#include <QTcpSocket>

namespace frambolt {
namespace {

using test::browse;
using test::refusesConnections;
using test::sendRaw;

// Appends the suffix as text to the address the listener gave out, so a suffix that starts with
// `?` keeps the secret path intact.
QUrl at(const GoogleLoopbackListener& listener, const QString& suffix)
{
    return QUrl(listener.redirectURI() + suffix);
}

TEST(GoogleLoopbackListenerTest, ParsesRequestHeads)
{
    using Status = ParsedLoopbackRequest::Status;
    // The target is compared only for a complete request; the other cases leave it empty.
    struct Case {
        QByteArray bytes;
        Status status;
        QByteArray target;
    };
    // A head is complete at its blank line, and bare newlines are accepted as line ends. The
    // target has to begin with `/` and carry no fragment, and a second space after the method is
    // an error. The last case passes its length, 17, because a plain literal would be cut at the
    // zero byte. It has no line end at all and is still malformed rather than incomplete, so such
    // a byte is refused without waiting for more input.
    const Case cases[] = {
        {"GET /a?b=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", Status::complete, "/a?b=1"},
        {"GET /a HTTP/1.0\n\n", Status::complete, "/a"},
        {"GET /a HTTP/1.1\r\nHost: x", Status::incomplete, {}},
        {"", Status::incomplete, {}},
        {"GET /a HTTP/2\r\n\r\n", Status::malformed, {}},
        {"GET http://evil/a HTTP/1.1\r\n\r\n", Status::malformed, {}},
        {"GET /a#frag HTTP/1.1\r\n\r\n", Status::malformed, {}},
        {"GET  /a HTTP/1.1\r\n\r\n", Status::malformed, {}},
        {"G(T /a HTTP/1.1\r\n\r\n", Status::malformed, {}},
        {"GET /a HTTP/1.1\r\nno colon here\r\n\r\n", Status::malformed, {}},
        {QByteArray("GET /a\0b HTTP/1.1", 17), Status::malformed, {}},
    };
    for (const Case& c : cases) {
        const auto parsed = parseLoopbackRequest(c.bytes);
        EXPECT_EQ(parsed.status, c.status) << c.bytes.toStdString();
        if (c.status == Status::complete) {
            EXPECT_EQ(parsed.request.target, c.target);
        }
    }
}

TEST(GoogleLoopbackListenerTest, JudgesCallbacks)
{
    const QString path = "0123456789abcdef0123456789abcdef";
    struct Case {
        LoopbackHttpRequest request;
        std::optional<QString> state;
        LoopbackVerdict verdict;
    };
    // The path must match as a whole, so one extra `x` is enough for a refusal, and only GET is
    // accepted. When a state is expected it has to be in the query and equal; without one, the
    // path and a non-empty query suffice. No query, or a bare `?`, asks for the fragment even when
    // a state is expected, since the state may be in the part that the browser keeps to itself.
    const Case cases[] = {
        {{"GET", "/" + path.toLatin1() + "?code=c&state=s1"}, "s1", LoopbackVerdict::accept},
        {{"GET", "/" + path.toLatin1() + "?code=c&state=s2"}, "s1", LoopbackVerdict::reject},
        {{"GET", "/" + path.toLatin1() + "?code=c"}, "s1", LoopbackVerdict::reject},
        {{"GET", "/" + path.toLatin1() + "?id_token=t"}, std::nullopt, LoopbackVerdict::accept},
        {{"GET", "/" + path.toLatin1()}, "s1", LoopbackVerdict::askForFragment},
        {{"GET", "/" + path.toLatin1() + "?"}, std::nullopt, LoopbackVerdict::askForFragment},
        {{"POST", "/" + path.toLatin1() + "?state=s1"}, "s1", LoopbackVerdict::reject},
        {{"GET", "/" + path.toLatin1() + "x?state=s1"}, "s1", LoopbackVerdict::reject},
        {{"GET", "/?state=s1"}, "s1", LoopbackVerdict::reject},
    };
    for (const Case& c : cases)
        EXPECT_EQ(judgeLoopbackRequest(c.request, path, c.state), c.verdict)
            << c.request.method.toStdString() << " " << c.request.target.toStdString();
}

// Forged, wrong and malformed requests are refused while the listener keeps waiting; the
// right callback is accepted once, and then the port is closed.
TEST(GoogleLoopbackListenerTest, AcceptsExactlyOneValidCallback)
{
    GoogleLoopbackListener listener;
    ASSERT_TRUE(listener.listen(QStringLiteral("the-state")));
    QStringList callbacks;
    QObject::connect(&listener, &GoogleLoopbackListener::callbackReceived,
                     [&callbacks](const QString& url) { callbacks << url; });
    // Kept in a variable because the port is needed again at the end, after the listener has
    // closed.
    const quint16 port = listener.port();
    EXPECT_TRUE(
        listener.redirectURI().startsWith(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    // One slash and 32 characters of path, which another local process would have to guess.
    EXPECT_EQ(QUrl(listener.redirectURI()).path().size(), 33);

    struct Forgery {
        const char* what;
        QUrl url;
    };
    const Forgery forgeries[] = {
        {"wrong state", at(listener, "?code=c&state=other")},
        {"no state", at(listener, "?code=c")},
        {"wrong path",
         QUrl(QStringLiteral("http://127.0.0.1:%1/guess?code=c&state=the-state").arg(port))},
        {"root", QUrl(QStringLiteral("http://127.0.0.1:%1/?state=the-state").arg(port))},
    };
    // Each forgery is a well-formed request that fails on its path or its state. It gets an
    // answer, status 400, instead of a dropped connection.
    for (const Forgery& forgery : forgeries) {
        const auto reply = browse(forgery.url);
        EXPECT_TRUE(reply.connected) << forgery.what;
        EXPECT_EQ(reply.status, 400) << forgery.what;
    }
    EXPECT_EQ(browse(at(listener, "?code=c&state=the-state"), false, "POST").status, 400);
    // The target alone is 20,480 characters long, which is over what the listener takes for a
    // head. Both raw requests turn a failed connection into an empty string, so that fails the
    // check as well.
    const std::string oversized = "GET /" + std::string(20 * 1024, 'a') + " HTTP/1.1\r\n\r\n";
    EXPECT_NE(sendRaw(port, oversized).value_or("").find("400 Bad Request"), std::string::npos);
    EXPECT_NE(sendRaw(port, "BREW /pot HTCPCP/1.0\r\n\r\n").value_or("").find("400 Bad Request"),
              std::string::npos);
    // None of the refusals above may use up the one callback or close the port, otherwise any
    // local process could end a sign-in.
    EXPECT_TRUE(listener.isListening());
    EXPECT_EQ(callbacks.count(), 0);

    // A local process that connects and says nothing does not hold up the browser's callback.
    QTcpSocket idle;
    // The system completes the connection while the main thread is blocked here. The listener gets
    // to see it only when `browse` turns the event loop.
    idle.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(idle.waitForConnected(5000));
    QElapsedTimer sinceIdle;
    sinceIdle.start();

    const auto accepted = browse(at(listener, "?code=c&state=the-state"));
    // Served at once, not after the silent connection's time-out.
    EXPECT_LT(sinceIdle.elapsed(), GoogleLoopbackListener::kRequestTimeoutMs);
    EXPECT_EQ(accepted.status, 200);
    EXPECT_NE(accepted.body.find("You can close this tab and return to Frambolt."),
              std::string::npos);
    ASSERT_EQ(callbacks.count(), 1);
    // The receiver gets the full address including the query, so it can read the code and the
    // state from it.
    EXPECT_EQ(callbacks.at(0), listener.redirectURI() + "?code=c&state=the-state");
    EXPECT_FALSE(listener.isListening());
    EXPECT_TRUE(refusesConnections(port));
}

// A callback without a query gets the page that sends the fragment again as the query; the
// page for a callback that carries an error shows it, escaped.
TEST(GoogleLoopbackListenerTest, FragmentPageAndErrorPage)
{
    GoogleLoopbackListener listener;
    // No state is expected here, so a query on the right path is enough. The function passed along
    // turns a callback address into the error text for the page, or into nothing when the callback
    // is good.
    ASSERT_TRUE(listener.listen(std::nullopt, [](const QString& url) -> std::optional<QString> {
        auto payload = extractGoogleCallbackPayload(url);
        return payload ? std::nullopt : std::optional(payload.error().description());
    }));
    QStringList callbacks;
    QObject::connect(&listener, &GoogleLoopbackListener::callbackReceived,
                     [&callbacks](const QString& url) { callbacks << url; });

    // A browser does not send the fragment to a server, so the first request looks bare. The reply
    // is a page whose script reads `location.hash`, and the listener has to stay open for the
    // second request.
    const auto fragmentPage = browse(QUrl(listener.redirectURI()));
    EXPECT_EQ(fragmentPage.status, 200);
    EXPECT_NE(fragmentPage.body.find("location.hash"), std::string::npos);
    EXPECT_TRUE(listener.isListening());
    EXPECT_EQ(callbacks.count(), 0);

    // The description decodes to `<b>no</b>`. The page must show it as text, so the escaped form
    // has to be there and the raw tag must not.
    const auto errorPage =
        browse(at(listener, "?error=access_denied&error_description=%3Cb%3Eno%3C%2Fb%3E"));
    EXPECT_EQ(errorPage.status, 200);
    EXPECT_NE(errorPage.body.find("&lt;b&gt;no&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(errorPage.body.find("<b>no</b>"), std::string::npos);
    // A callback that reports an error still counts as the one callback: it is passed on, and the
    // browser gets status 200.
    EXPECT_EQ(callbacks.count(), 1);
}

TEST(GoogleLoopbackListenerTest, ClosingLeavesNoListener)
{
    GoogleLoopbackListener first;
    GoogleLoopbackListener second;
    ASSERT_TRUE(first.listen(std::nullopt));
    // Two listeners can be open at once, each with its own port and address, so parallel sign-ins
    // do not collide.
    ASSERT_TRUE(second.listen(std::nullopt));
    EXPECT_NE(first.port(), second.port());
    EXPECT_NE(first.redirectURI(), second.redirectURI());
    // Read before closing, since the check below needs the number of a port that is no longer
    // open.
    const quint16 port = first.port();
    first.close();
    EXPECT_TRUE(refusesConnections(port));
}

} // namespace
} // namespace frambolt
