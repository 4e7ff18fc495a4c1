/*
 * Runs a child process to its end while blocking the calling thread. One deadline covers feeding
 * the input and waiting for the exit, and both are done in slices of at most 100 ms so that a stop
 * request is noticed soon. The child leads its own process group, whose ID is the handle for
 * ending it together with its descendants.
 */
#include "core/process_runner.h"

#include <QProcess>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace frambolt {

QString description(ProcessRunnerError error)
{
    switch (error) {
    case ProcessRunnerError::failedToStart:
        return QStringLiteral("The process could not be started.");
    case ProcessRunnerError::timedOut: return QStringLiteral("The process did not finish in time.");
    case ProcessRunnerError::stopped: return QStringLiteral("The process was stopped.");
    }
    return {};
}

namespace ProcessRunner {

namespace {

// The child leads a process group of its own, so ending the group also ends what it started.
void killProcessGroup(qint64 groupID)
{
    // A group ID of 0 would make kill signal the caller's own group, so it is skipped.
    if (groupID > 0)
        ::kill(-static_cast<pid_t>(groupID), SIGKILL);
}

} // namespace

std::expected<ProcessResult, ProcessRunnerError> run(const ProcessRequest& request)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + request.timeout;
    auto remaining = [&] {
        // Clamped at zero because QProcess takes a timeout of -1 as waiting without limit.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        return static_cast<int>(std::max<qint64>(left.count(), 0));
    };

    QProcess process;
    process.setProgram(request.program);
    process.setArguments(request.arguments);
    process.setProcessEnvironment(request.environment);
    if (request.workingDirectory)
        process.setWorkingDirectory(*request.workingDirectory);
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed.
    // After setpgid(0, 0) the group ID equals the child's process ID, which is why processId()
    // serves as `groupID` below.
    process.setChildProcessModifier([niceness = request.niceness] {
        ::setpgid(0, 0);
        if (niceness > 0)
            ::setpriority(PRIO_PROCESS, 0, niceness); // refused: the child runs at normal level
    });
    process.start(QIODevice::ReadWrite);
    // Starting gets at least a second even under a shorter timeout; the loop below then reports
    // the expired deadline as timedOut.
    if (!process.waitForStarted(std::max(remaining(), 1000)))
        return std::unexpected(ProcessRunnerError::failedToStart);
    const qint64 groupID = process.processId();

    // Writing and waiting both service the output pipes, which QProcess buffers in full.
    if (!request.standardInput.isEmpty()) {
        process.write(request.standardInput);
        // Leaving this loop early is no error in itself: the loop further down decides between a
        // stop, a timeout and a normal end.
        while (process.bytesToWrite() > 0 && process.state() == QProcess::Running &&
               remaining() > 0 && !request.stop.stop_requested())
            process.waitForBytesWritten(std::min(remaining(), 100));
    }
    // Signals end of input, without which a child that reads until then would never finish.
    process.closeWriteChannel();

    QByteArray standardError;
    const auto passOnStandardError = [&] {
        if (!request.standardErrorPiece)
            return;
        const QByteArray piece = process.readAllStandardError();
        if (piece.isEmpty())
            return;
        // Reading drains QProcess's buffer, so pieces handed to the callback are also collected
        // here for the final result.
        standardError += piece;
        request.standardErrorPiece(piece);
    };
    while (process.state() != QProcess::NotRunning) {
        passOnStandardError();
        // Sampled once so that the decision and the reported error agree; a stop takes precedence
        // over an expired deadline. Output gathered so far is dropped on this path.
        const bool stopped = request.stop.stop_requested();
        if (stopped || remaining() <= 0) {
            killProcessGroup(groupID);
            process.kill();
            process.waitForFinished(5000);
            return std::unexpected(stopped ? ProcessRunnerError::stopped
                                           : ProcessRunnerError::timedOut);
        }
        if (request.whileRunning)
            request.whileRunning(groupID);
        process.waitForFinished(std::min(remaining(), 100));
    }

    ProcessResult result;
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.standardOutput = process.readAllStandardOutput();
    passOnStandardError();
    // Without a callback `standardError` is still empty and this read supplies the whole text.
    result.standardError = standardError + process.readAllStandardError();
    // The child has ended; nothing it started may outlive the call but the server it leaves.
    if (!request.leavesServerRunning)
        killProcessGroup(groupID);
    return result;
}

QProcessEnvironment minimalEnvironment(const QStringList& keptNames)
{
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment environment;
    for (const QString& name : keptNames)
        if (system.contains(name))
            environment.insert(name, system.value(name));
    return environment;
}

} // namespace ProcessRunner

} // namespace frambolt
