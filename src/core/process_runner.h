#pragma once

// Runs one child process to completion: no shell, an explicit argument list and environment,
// the whole standard input written up front, standard output and error drained while it
// runs (a large reply never stalls the child), and a deadline or a stop request after which
// the child and every process it started are killed.
//
// Thread contract: `run` blocks its calling thread and needs no event loop; any thread.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>

namespace frambolt {

struct ProcessRequest {
    QString program; // absolute path of the executable
    QStringList arguments;
    QProcessEnvironment environment; // exactly the child's environment
    QByteArray standardInput;        // written whole, then the channel is closed
    std::chrono::milliseconds timeout{30000};
    std::optional<QString> workingDirectory;
    // When set, called on the calling thread with each piece of standard error as it arrives
    // (for progress); the whole text is still returned in the result.
    std::function<void(const QByteArray& piece)> standardErrorPiece;
    // A stop request ends the child (and what it started) within about 100 ms.
    std::stop_token stop;
    // The child's nice level, 0 (normal) to 19 (only what others leave); its threads inherit it.
    int niceness = 0;
    // When set, called on the calling thread about every 100 ms while the child runs, with its
    // process id (to watch or adjust the running child).
    std::function<void(qint64 processId)> whileRunning;
    // The child hands its work to a server process it starts and then ends (wl-copy's
    // selection owner): that server outlives a normal end of the child. A deadline or a stop
    // still ends every process the child started.
    bool leavesServerRunning = false;
};

struct ProcessResult {
    int exitCode = 0;
    bool crashed = false; // ended by a signal
    QByteArray standardOutput;
    QByteArray standardError;
};

enum class ProcessRunnerError { failedToStart, timedOut, stopped };
QString description(ProcessRunnerError error);

namespace ProcessRunner {

std::expected<ProcessResult, ProcessRunnerError> run(const ProcessRequest& request);

// An environment holding only the named variables of this process that are set.
QProcessEnvironment minimalEnvironment(const QStringList& keptNames = {"PATH", "HOME"});

} // namespace ProcessRunner

} // namespace frambolt
