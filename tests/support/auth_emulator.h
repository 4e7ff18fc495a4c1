#pragma once

// Runs the cloud identity service's emulator (the `firebase` CLI of the npm package
// firebase-tools, installed project-locally under .cache/node) on free loopback ports for
// the life of the object. Tests skip when the CLI is not installed.
//
// Under CTest the emulators of a run come from one host process (support/auth_emulator_host.js,
// named by $FRAMBOLT_AUTH_EMULATOR_HOST_FILE): the object gets a listener of its own there,
// with accounts no other test sees, instead of paying for the CLI's start-up. Without that
// host (a test program run by hand) it starts the CLI itself.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace frambolt::test {

class AuthEmulator {
public:
    // The source tree: $FRAMBOLT_SOURCE_DIR, else found above the test executable.
    static QString sourceDir();
    // The CLI: $FRAMBOLT_FIREBASE_CLI, else <source>/.cache/node/node_modules/.bin/firebase.
    static QString cliPath();

    AuthEmulator();
    ~AuthEmulator();

    // Starts the emulator and waits until it answers; false (with `error()`) on failure.
    bool start(int timeoutMs = 180'000);
    QString error() const { return m_error; }

    // "127.0.0.1:<port>", the form of FIREBASE_AUTH_EMULATOR_HOST.
    QString host() const;
    static QString projectID() { return QStringLiteral("demo-frambolt"); }
    // The application's environment as scripts/run sets it when no cloud project is set up:
    // a demo project, this emulator's host and no document database.
    QProcessEnvironment applicationEnvironment() const;

private:
    enum class StartResult { ready, portTaken, failed };
    StartResult startOnFreePorts(int timeoutMs);
    // A listener of the run's shared host; false when there is no host to ask.
    bool startOnSharedHost();

    int m_hostPort = 0; // the shared host's control port, while it serves this object

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_error;
};

} // namespace frambolt::test
