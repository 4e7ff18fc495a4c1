/*
 * Exercises the service that turns HTML into images by running a Node.js script as a child
 * process. The first tests replace the script with a small one that leaves its request and
 * environment as files, which the test reads once the render call has returned. They cover
 * failures, the deadline, large replies and missing programs. The later tests run the shipped
 * script with a real browser and are skipped where it is not installed; two of them count the
 * requests that reach a local web server, which must be none.
 */
#include "render/text/chromium_html_renderer_service.h"

#include "support/fixtures.h"
#include "render/text/html_annotation_snapshot.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace frambolt {
namespace {

using namespace std::chrono_literals;

// A renderer script written for one test, run by the real Node.js. It records each start
// in "starts" beside itself.
class FakeRenderer {
public:
    // The shared opening records the start before it waits for input, so a run counts even if it
    // fails later. It then reads standard input to its end, which means the test's own body runs
    // after the service has closed that pipe. A failed open is reported with EXPECT because ASSERT
    // returns from the function and cannot be used in a constructor.
    explicit FakeRenderer(const QString& body)
    {
        const QString script =
            QStringLiteral("import { appendFileSync, writeFileSync } from 'node:fs';\n"
                           "const here = new URL('.', import.meta.url).pathname;\n"
                           "appendFileSync(here + 'starts', 'start\\n');\n"
                           "const chunks = [];\n"
                           "for await (const chunk of process.stdin) chunks.push(chunk);\n"
                           "const input = Buffer.concat(chunks).toString('utf8');\n"
                           "writeFileSync(here + 'request.json', input);\n"
                           "writeFileSync(here + 'environment.json', "
                           "JSON.stringify(Object.keys(process.env)));\n") +
            body;
        // The file is closed, and so flushed, when the constructor ends, before a service can run
        // it.
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.toUtf8());
    }

    // The .mjs ending makes Node.js treat the file as an ES module, which its import lines and
    // top-level await need.
    QString path() const { return m_dir.filePath(QStringLiteral("render_html_snapshot.mjs")); }
    // A missing file reads as an empty string, so starts() is 0 when the script never ran.
    QString read(const QString& name) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    int starts() const { return static_cast<int>(read(QStringLiteral("starts")).count('\n')); }

    // The service gets just the path of the script, whose directory is deleted with this object,
    // and it keeps the bare log pointer. Both this object and the log must therefore outlive the
    // service, which the tests ensure by declaring them first.
    ChromiumHTMLRendererService service(QStringList* log = nullptr) const
    {
        ChromiumHTMLRendererLocations locations;
        locations.scriptCandidates = {path()};
        locations.playwrightEntryCandidates = {QStringLiteral("/nonexistent/index.mjs")};
        locations.chromium.clear(); // the script drives no browser
        return ChromiumHTMLRendererService(locations, [log](const QString& line) {
            if (log)
                log->append(line);
        });
    }

private:
    QTemporaryDir m_dir;
};

bool isUnavailable(const ChromiumHTMLRendererService& service, const QString& reason)
{
    const auto availability = service.availability();
    // The pointer refers into the local copy above, and is null when the service is in another
    // state; that counts as false.
    const auto* unavailable = std::get_if<ChromiumHTMLRendererService::Unavailable>(&availability);
    return unavailable && unavailable->reason == reason;
}

TEST(ChromiumHTMLRenderer, AMissingDriverMakesTheServiceUnavailable)
{
    // Setting exitCode instead of calling process.exit lets Node.js finish writing the error text
    // before it ends.
    FakeRenderer fake(
        QStringLiteral("process.stderr.write(\"Error [ERR_MODULE_NOT_FOUND]: Cannot find package "
                       "'playwright' imported from x\\n\");\nprocess.exitCode = 1;\n"));
    QStringList log;
    auto service = fake.service(&log);
    EXPECT_FALSE(service.renderSnapshot("<p>x</p>", {10, 10}, 1, 8));
    EXPECT_TRUE(isUnavailable(service, "Playwright dependency missing"));
    // The missing driver is remembered: this call fails without starting the script again or
    // logging a second line.
    EXPECT_FALSE(service.renderSnapshot("<p>x</p>", {10, 10}, 1, 8));
    EXPECT_EQ(fake.starts(), 1);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("Chromium HTML renderer failed: Error [ERR_MODULE_NOT_FOUND]"));
}

TEST(ChromiumHTMLRenderer, AnUnusableReplyChangesNothing)
{
    FakeRenderer fake(QStringLiteral("process.stdout.write('{\"ok\":false}');\n"));
    QStringList log;
    auto service = fake.service(&log);
    // 0.4 and 0 both become 1 pixel, and the scale of 6 is limited to 4. The refused reply leaves
    // the service available, unlike a missing driver.
    EXPECT_FALSE(service.renderSnapshot("<p>x</p>", {0.4, 0}, 6, 8));
    EXPECT_TRUE(
        std::holds_alternative<ChromiumHTMLRendererService::Available>(service.availability()));
    EXPECT_TRUE(log.isEmpty());
    // The request as sent: rounded and limited size and scale, in protocol order.
    EXPECT_EQ(fake.read("request.json"),
              QStringLiteral(R"({"html":"<p>x</p>","width":1,"height":1,"scale":4.0})"));
}

TEST(ChromiumHTMLRenderer, AHungRendererIsKilledAtTheDeadline)
{
    // The timer keeps Node's event loop alive, so the script never ends by itself.
    FakeRenderer fake(QStringLiteral("setInterval(() => {}, 1000);\n"));
    QStringList log;
    auto service = fake.service(&log);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(service.renderSnapshot("<p>x</p>", {10, 10}, 1, 0.2));
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // The requested 0.2 s is raised to at least one second. The upper bound leaves room for ending
    // the process.
    EXPECT_GE(elapsed, 1s);
    EXPECT_LT(elapsed, 6s);
    EXPECT_EQ(log, QStringList{"Chromium HTML renderer failed: Chromium HTML renderer timed out"});
    // A timeout may be retried: the next call runs the renderer again and times out again.
    // (On a loaded machine Node may not reach the script's first line before the deadline,
    // so the second run is told by its log line rather than by the script's own record.)
    EXPECT_FALSE(service.renderSnapshot("<p>x</p>", {10, 10}, 1, 0.2));
    EXPECT_EQ(log,
              QStringList(2, "Chromium HTML renderer failed: Chromium HTML renderer timed out"));
}

TEST(ChromiumHTMLRenderer, ALargeReplyCompletesAndTheChildGetsNoSecrets)
{
    QImage pixel(3, 2, QImage::Format_ARGB32);
    pixel.fill(QColor(0, 255, 0));
    QByteArray png;
    {
        // The inner scope closes the buffer before its bytes are encoded below.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        pixel.save(&buffer, "PNG");
    }
    // The 8 MiB of padding is far more than a pipe holds, so the service must read the output
    // while the script is still writing; waiting for the exit first would block both until the
    // deadline.
    FakeRenderer fake(
        QStringLiteral("process.stdout.write(JSON.stringify({ok: true, pngBase64: '%1', "
                       "padding: 'x'.repeat(8 * 1024 * 1024)}));\n")
            .arg(QString::fromLatin1(png.toBase64())));
    // Set before the service exists, so the variable is there to be inherited unless it is
    // filtered out. The script records names of variables, not values, and the checks below look
    // for names.
    qputenv("FRAMBOLT_GEMINI_API_KEY", "test-secret");
    auto service = fake.service();
    const auto image = service.renderSnapshot("<p>x</p>", {3, 2}, 1, 8);
    // Removed before the first ASSERT, which would leave the test early and let the variable reach
    // later tests.
    qunsetenv("FRAMBOLT_GEMINI_API_KEY");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(3, 2));
    const QString environment = fake.read("environment.json");
    EXPECT_FALSE(environment.contains("FRAMBOLT_GEMINI_API_KEY"));
    EXPECT_TRUE(environment.contains("FRAMBOLT_PLAYWRIGHT_ENTRY_CANDIDATES"));
}

TEST(ChromiumHTMLRenderer, MissingPiecesAreReportedOnce)
{
    ChromiumHTMLRendererLocations noScript;
    noScript.scriptCandidates = {QStringLiteral("/nonexistent/render_html_snapshot.mjs")};
    ChromiumHTMLRendererService service(noScript, [](const QString&) {});
    EXPECT_FALSE(service.renderSnapshot("<p>x</p>", {10, 10}, 1, 8));
    EXPECT_TRUE(isUnavailable(service, "Chromium renderer script not found"));

    ChromiumHTMLRendererLocations noNode;
    noNode.nodeCandidates = {QStringLiteral("/nonexistent/node")};
    const QByteArray path = qgetenv("PATH");
    // Node.js is also looked for on the search path, so a bad candidate alone would not hide an
    // installed one.
    qputenv("PATH", "/nonexistent");
    ChromiumHTMLRendererService withoutNode(noNode, [](const QString&) {});
    // EXPECT keeps going after a failure, so the search path is put back in either case.
    EXPECT_FALSE(withoutNode.renderSnapshot("<p>x</p>", {10, 10}, 1, 8));
    qputenv("PATH", path);
    EXPECT_TRUE(isUnavailable(withoutNode, "Node.js executable not found"));
    EXPECT_EQ(service.missingHelperNotice(), std::nullopt); // no program of the user's missing
}

// Node.js on no search path, or Chromium not where the script launches it: an HTML box says
// that it draws as plain text and how to install the program.
TEST(ChromiumHTMLRenderer, AMissingHelperProgramIsNamedWithItsPackage)
{
    // Serves twice as a place where nothing is found: as the whole search path, and as the
    // directory of a browser that does not exist.
    const QTemporaryDir emptyPath;
    struct Case {
        const char* missing;
        QStringList nodeCandidates;
        QString chromium;
        const char* notice;
    };
    const Case cases[] = {
        {"Node.js",
         {},
         QStringLiteral("/usr/bin/chromium"),
         "HTML boxes draw as plain text: Node.js is not installed. Install it with \u201csudo "
         "apt install nodejs\u201d, then start Frambolt again."},
        {"Chromium",
         {QStringLiteral("/bin/sh")},
         emptyPath.filePath(QStringLiteral("chromium")),
         "HTML boxes draw as plain text: Chromium is not installed. Install it with \u201csudo "
         "apt install chromium\u201d, then start Frambolt again."},
    };
    const QByteArray path = qgetenv("PATH");
    for (const Case& c : cases) {
        ChromiumHTMLRendererLocations locations;
        // /bin/sh stands in for Node.js in the second case: an existing program is enough for the
        // notice, which is worked out without running it.
        locations.nodeCandidates = c.nodeCandidates;
        locations.chromium = c.chromium;
        locations.scriptCandidates = {QStringLiteral("/nonexistent/render_html_snapshot.mjs")};
        qputenv("PATH", QFile::encodeName(emptyPath.path()));
        ChromiumHTMLRendererService service(locations, [](const QString&) {});
        // Asked before any render, so the notice does not depend on an earlier failure. The search
        // path is restored right after it, before anything is checked.
        const std::optional<QString> notice = service.missingHelperNotice();
        qputenv("PATH", path);
        EXPECT_EQ(notice, QString::fromUtf8(c.notice)) << c.missing;
        EXPECT_FALSE(service.renderSnapshot("<p>x</p>", {10, 10}, 1, 8)) << c.missing;
    }
}

// The shipped script with Debian's Chromium and the pinned driver (scripts/setup installs
// both).
class RealChromiumHTMLRenderer : public ::testing::Test {
protected:
    // A skip here also keeps the test body from running. The locations are filled in first because
    // the check looks at the last driver candidate, so that list must not be empty.
    void SetUp() override
    {
        const QString tree = test::sourceTreePath();
        m_locations = chromiumHTMLRendererLocations({tree + "/resources"}, tree);
        if (!QFileInfo::exists("/usr/bin/chromium") ||
            !QFileInfo::exists(m_locations.playwrightEntryCandidates.last()))
            GTEST_SKIP() << "Chromium or the pinned playwright-core is missing: run scripts/setup";
    }
    ChromiumHTMLRendererLocations m_locations;
};

TEST_F(RealChromiumHTMLRenderer, RendersATransparentSnapshotAtTheScale)
{
    ChromiumHTMLRendererService service(m_locations);
    const auto image = service.renderSnapshot(
        "<body style=\"margin:0\"><div style=\"width:100px;height:50px;background:red\"></div>"
        "</body>",
        {200, 100}, 2, 60);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), QSize(400, 200));
    // At scale 2 the 100 by 50 box covers pixels 0 to 199 across and 0 to 99 down. The first two
    // points lie inside it; the others lie beyond its right and lower edges, where the page must
    // stay transparent.
    EXPECT_EQ(QColor(image->pixel(20, 20)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image->pixel(190, 90)), QColor(255, 0, 0));
    EXPECT_EQ(qAlpha(image->pixel(300, 150)), 0);
    EXPECT_EQ(qAlpha(image->pixel(20, 150)), 0);
}

TEST_F(RealChromiumHTMLRenderer, PageScriptsAndRequestsReachNothing)
{
    httplib::Server server;
    // Atomic because the handler runs on the server's threads while the test reads the count.
    std::atomic<int> requests{0};
    server.Get(".*", [&](const httplib::Request&, httplib::Response& response) {
        ++requests;
        response.set_content("body{background:blue}", "text/css");
    });
    // Binding first gives the port number that the page needs, before the other thread starts to
    // serve.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const QString html =
        QStringLiteral(
            "<html><head><link rel=\"stylesheet\" href=\"%1/style.css\"></head>"
            "<body style=\"margin:0\"><img src=\"%1/image.png\">"
            "<script>document.body.style.background = 'lime'; fetch('%1/fetch');</script>"
            "</body></html>")
            .arg(base);

    ChromiumHTMLRendererService service(m_locations);
    const auto image = service.renderSnapshot(html, {40, 40}, 1, 60);
    // The server is stopped and its thread joined before the ASSERT: returning early with a
    // joinable thread would end the whole test program.
    server.stop();
    serving.join();
    ASSERT_TRUE(image);
    EXPECT_EQ(requests.load(), 0);
    EXPECT_EQ(qAlpha(image->pixel(30, 30)), 0); // neither lime nor blue
}

TEST_F(RealChromiumHTMLRenderer, AnnotationSnapshotsEndAtTheirTimeOutAndRequestNothing)
{
    httplib::Server server;
    std::atomic<int> requests{0};
    server.Get(".*", [&](const httplib::Request&, httplib::Response& response) {
        ++requests;
        response.set_content("x", "image/png");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    ChromiumHTMLRendererService service(m_locations);
    QElapsedTimer timer;
    timer.start();
    const auto image = renderedHTMLSnapshotImage(
        service,
        QStringLiteral(
            "<div style=\"background:red\"><img src=\"http://127.0.0.1:%1/a.png\"></div>")
            .arg(port),
        {100, 50}, 12);
    const qint64 elapsed = timer.elapsed();
    server.stop();
    serving.join();
    EXPECT_EQ(requests.load(), 0);
    // On a loaded machine the browser may not finish within 8 s: the renderer is then ended
    // at its time-out and the caller gets nothing to fall back from.
    if (!image) {
        EXPECT_LT(elapsed, 12000);
    } else {
        // 100 points at the requested scale of 12 would be 1200 pixels; 400 shows the limit of 4.
        EXPECT_EQ(image->width(), 400); // the scale reaches the service clamped
        EXPECT_GT(qRed(image->pixel(image->width() / 2, image->height() / 2)), 200);
    }
    // A box 1 wide is too small to render and gives no image, whatever its height.
    EXPECT_FALSE(renderedHTMLSnapshotImage(service, "<p>x</p>", {1, 40}, 1));
}

} // namespace
} // namespace frambolt
