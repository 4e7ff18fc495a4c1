// What a sign-in costs while it waits for an identity emulator that is not there yet (its port
// refuses connections), in processor time of this process over the wait, as a share of one
// core. Three runs of FRAMBOLT_BENCH_WAIT_SECONDS (10 s) each:
//   the wait: a password sign-in through IdentityClient to a refusing loopback port;
//   reference, busy: the former way of waiting, the same request sent again every 250 ms;
//   reference, idle: an event loop that only waits for the same span.
// Goal: the wait within 1 % of a core, and far below the busy reference.
//   build/release/bench/bench_sign_in_wait
#include "cloud/http_client.h"
#include "cloud/identity_client.h"

#include "support/goal_line.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using namespace frambolt;

double processSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The share of a core `work` takes while the event loop runs for `seconds`.
double coreShare(int seconds, const std::function<void()>& work)
{
    QElapsedTimer wall;
    wall.start();
    const double before = processSeconds();
    work();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return (processSeconds() - before) / (double(wall.elapsed()) / 1000.0);
}

QString refusingHost()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = qEnvironmentVariableIntValue("FRAMBOLT_BENCH_WAIT_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("FRAMBOLT_BENCH_WAIT_SECONDS")
                            : 10;
    HttpClient http;

    const QString host = refusingHost();
    IdentityClient client(http, QStringLiteral("bench-key"), host);
    client.serviceWait()->setPatience(std::chrono::seconds(seconds + 5));
    const double waiting = coreShare(seconds, [&] {
        client.signInWithPassword(QStringLiteral("a@b.test"), QStringLiteral("pw-123456"),
                                  [](auto) {});
    });

    // The same request again every 250 ms, as requests used to wait.
    QTimer again;
    const QUrl url(QStringLiteral("http://%1/identitytoolkit.googleapis.com/v1/"
                                  "accounts:signInWithPassword?key=bench-key")
                       .arg(refusingHost()));
    QObject::connect(&again, &QTimer::timeout, [&] {
        http.send(HttpRequest::json("POST", url, {{"email", "a@b.test"}}), [](HttpResult) {});
    });
    const double busy = coreShare(seconds, [&] { again.start(250); });
    again.stop();

    const double idle = coreShare(seconds, [] {});

    std::printf("sign-in wait on a refusing port: %.3f %% of a core over %d s\n", waiting * 100,
                seconds);
    std::printf("reference, a request every 250 ms: %.3f %% of a core (wait / reference %.3f)\n",
                busy * 100, busy > 0 ? waiting / busy : 0.0);
    std::printf("reference, an idle event loop: %.3f %% of a core\n", idle * 100);
    frambolt::bench::printGoal("sign-in wait on a refusing port, share of a core", waiting * 100,
                               frambolt::bench::GoalOp::atMost, 1, "%", 3);
    return 0;
}
