#pragma once

// What the local sign-in service (scripts/local-accounts-service, which
// scripts/with-local-accounts starts) tells the application in its folder, beside the ready
// file it names (FRAMBOLT_AUTH_EMULATOR_READY_FILE):
//   service.lock  held by the service while it runs; its presence marks the folder as one
//   service.env   among its lines "host=<host:port>" while the service takes runs; gone, or
//                 naming another host, once the service that the application uses has ended
//   next.env      "host=<host:port>" while the service to come on that host waits for the one
//                 before it to end: the wrapper started the application on that host at once
//   notice        a sentence for the user when something needs saying: a kept accounts file
//                 that could not be read and was kept aside, an emulator that would not start
// The wrapper that could not start a service at all says why in
// FRAMBOLT_LOCAL_ACCOUNTS_PROBLEM. Such texts are shown to the user as they are written, made
// one bounded line first (localServiceText).
//
// Thread contract: any thread; readLocalServiceState reads two small local files.

#include <QByteArray>
#include <QString>

#include <optional>

namespace frambolt {

inline constexpr qsizetype kLongestLocalServiceText = 2000;

// One line of at most kLongestLocalServiceText characters (and a closing "…" when cut):
// control characters become spaces and runs of white space one space; none when nothing is
// left.
std::optional<QString> localServiceText(const QString& text);

// Whether service.env's bytes name `host` as where the service listens.
bool serviceEnvNamesHost(const QByteArray& serviceEnv, const QString& host);

struct LocalServiceState {
    bool isServiceFolder = false;
    // The service that listened at the host no longer runs.
    bool ended = false;
    std::optional<QString> notice;

    bool operator==(const LocalServiceState&) const = default;
};

// The state of the service folder `folder` for the service at `host`. A folder without the
// service's lock file is no service's (a test's ready file): never ended, no notice.
LocalServiceState readLocalServiceState(const QString& folder, const QString& host);

} // namespace frambolt
