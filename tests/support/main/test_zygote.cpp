/*
 * Turns the test program into a server that forks a child for each request, when the environment
 * names a socket path. The parent then stays in a poll loop until it exits, while each child
 * returns to main() with the request's arguments, environment, folder and streams in place. A
 * connection carries the request in and the pid out, then single signal bytes in, and at the end
 * the result out. The loop owns the connection and the pidfd of a run until it has reaped the
 * child.
 */
#include "test_zygote.h"

#include "../zygote/zygote_protocol.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A server with no run going away after this long leaves nothing behind once a suite is done.
constexpr int idleExitMilliseconds = 60'000;

// A forked child that is not reaped yet. Its pid also names its process group, because the child
// calls setsid(), so signals go to -pid.
struct Run {
    pid_t pid = -1;
    int connection = -1; // to the client: the pid, forwarded signals, then the result
    int pidfd = -1;      // readable once the child has ended
    bool clientGone = false;
};

// Leaves by _Exit, so that no exit handler or static destructor of the test program runs in the
// server.
[[noreturn]] void die(const char* what)
{
    std::fprintf(stderr, "test zygote: %s: %s\n", what, std::strerror(errno));
    std::_Exit(2);
}

// False on an error, an early end of the stream or a timeout alike: with SO_RCVTIMEO set, a
// stalled read fails with EAGAIN.
bool readFully(int fd, void* buffer, size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t got = read(fd, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= size_t(got);
    }
    return true;
}

// Relies on SIGPIPE being ignored in the server: a closed peer then shows up as a failed write and
// does not end the process.
void writeFully(int fd, const void* buffer, size_t size)
{
    const auto* bytes = static_cast<const char*>(buffer);
    while (size > 0) {
        const ssize_t sent = write(fd, bytes, size);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return; // the client is gone; its child is stopped when its socket closes
        bytes += sent;
        size -= size_t(sent);
    }
}

// A forking server must hold no other thread: a fork copies only the calling one, with any
// lock another thread held left locked for good.
bool singleThreaded()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    int threads = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "Threads: %d", &threads) == 1)
            break;
    std::fclose(status);
    return threads == 1;
}

// Holds the three received descriptors but has no destructor, so every path that is done with a
// request has to call closeStreams.
struct Request {
    int streams[3] = {-1, -1, -1};
    std::string cwd;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
};

// The client's standard streams arrive as SCM_RIGHTS data attached to the header, and the text
// fields follow as one block. On false the streams may already be filled in, and the caller has to
// close them.
bool readRequest(int connection, Request& request)
{
    zygote_protocol::RequestHeader header{};
    char control[CMSG_SPACE(3 * sizeof(int))] = {};
    iovec part{&header, sizeof header};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    do
        got = recvmsg(connection, &message, MSG_CMSG_CLOEXEC | MSG_WAITALL);
    while (got < 0 && errno == EINTR);
    // Descriptors are picked up before the header is judged, so that a refused request still has
    // them at hand for closing.
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS &&
            c->cmsg_len == CMSG_LEN(3 * sizeof(int)))
            std::memcpy(request.streams, CMSG_DATA(c), sizeof request.streams);
    if (got != ssize_t(sizeof header) || header.magic != zygote_protocol::magic ||
        request.streams[0] < 0 || header.size > zygote_protocol::maximumRequestSize)
        return false;
    std::string blob(header.size, '\0');
    if (!readFully(connection, blob.data(), blob.size()))
        return false;
    // cwd, argument count, the arguments, then the environment: each ends with a NUL.
    std::vector<std::string> fields;
    for (size_t start = 0; start < blob.size();) {
        const size_t end = blob.find('\0', start);
        if (end == std::string::npos)
            return false;
        fields.emplace_back(blob, start, end - start);
        start = end + 1;
    }
    if (fields.size() < 3)
        return false;
    // The fields "/t", "2", "prog", "-v", "A=1" give the folder /t, the arguments prog and -v, and
    // the environment A=1. Text that is no number reads as 0 and is refused.
    const size_t count = std::strtoul(fields[1].c_str(), nullptr, 10);
    if (count == 0 || fields.size() < 2 + count)
        return false;
    request.cwd = fields[0];
    request.arguments.assign(fields.begin() + 2, fields.begin() + 2 + long(count));
    request.environment.assign(fields.begin() + 2 + long(count), fields.end());
    return true;
}

void closeStreams(Request& request)
{
    for (int& fd : request.streams)
        if (fd >= 0)
            close(std::exchange(fd, -1));
}

// In the child: becomes the process the client would have started itself.
void becomeTheTest(Request& request, int& argc, char**& argv)
{
    // A session of its own makes the child a group leader, which the server's kill(-pid) depends
    // on.
    setsid();
    // The received descriptors are close-on-exec but the copies dup2 makes are not, so programs
    // the test starts inherit them.
    for (int fd = 0; fd < 3; ++fd)
        if (dup2(request.streams[fd], fd) < 0)
            std::_Exit(126);
    closeStreams(request);
    if (chdir(request.cwd.c_str()) != 0)
        std::_Exit(126);
    clearenv();
    // putenv keeps the pointer it is given, so each entry needs a copy that is never freed.
    for (const std::string& entry : request.environment)
        putenv(strdup(entry.c_str()));
    // An ignored signal stays ignored across fork and exec; without this reset the test and its
    // helpers would inherit the server's ignored SIGPIPE.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &defaults, nullptr);
    sigaction(SIGCHLD, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    argc = int(request.arguments.size());
    // The run's arguments live as long as the process, as a program's own do; held here, the
    // leak checker sees them in use.
    static char** runArguments = nullptr;
    runArguments = new char*[request.arguments.size() + 1];
    argv = runArguments;
    for (size_t i = 0; i < request.arguments.size(); ++i)
        argv[i] = strdup(request.arguments[i].c_str());
    argv[argc] = nullptr;
}

} // namespace

void serveTestZygoteIfAsked(int& argc, char**& argv)
{
    const char* socketPath = std::getenv("FRAMBOLT_TEST_ZYGOTE");
    // Unset or empty means an ordinary run: main() carries on in this same process.
    if (!socketPath || !*socketPath)
        return;
    if (!singleThreaded()) {
        std::fprintf(stderr, "test zygote: the program runs threads before main(); not serving\n");
        std::_Exit(3);
    }
    signal(SIGPIPE, SIG_IGN);

    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        die("socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::strlen(socketPath) >= sizeof address.sun_path)
        die("socket path too long");
    std::strcpy(address.sun_path, socketPath);
    // A socket file left by an earlier server would make bind fail.
    unlink(socketPath);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        die("bind");
    if (listen(listener, 64) != 0)
        die("listen");

    std::vector<Run> runs;
    for (;;) {
        // Rebuilt each round: entry 0 is the listener, and run i has its pidfd at 1 + 2i and its
        // connection at 2 + 2i.
        std::vector<pollfd> watched{{listener, POLLIN, 0}};
        for (const Run& run : runs) {
            watched.push_back({run.pidfd, POLLIN, 0});
            // poll skips negative descriptors. A closed connection would be readable for good and
            // keep the loop spinning until the child is reaped.
            watched.push_back({run.clientGone ? -1 : run.connection, POLLIN, 0});
        }
        const int ready =
            poll(watched.data(), watched.size(), runs.empty() ? idleExitMilliseconds : -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            die("poll");
        if (ready == 0) {
            unlink(socketPath);
            // The client put this server's complaints beside the socket; none, no file.
            std::string log(socketPath);
            struct stat written {};
            // The replace changes `log` itself, so "a.sock" has become "a.log" by the time it is
            // unlinked.
            if (log.ends_with(".sock") &&
                stat(log.replace(log.size() - 5, 5, ".log").c_str(), &written) == 0 &&
                written.st_size == 0)
                unlink(log.c_str());
            std::_Exit(0);
        }

        for (size_t i = 0; i < runs.size(); ++i) {
            Run& run = runs[i];
            // Handled before the pidfd, whose branch closes the connection. The child is not
            // reaped yet, so its pid cannot have passed to another process. Hang-ups and errors
            // count as well as data, hence no test for POLLIN alone.
            if (watched[2 + 2 * i].revents) {
                unsigned char signalNumber = 0;
                const ssize_t got = read(run.connection, &signalNumber, 1);
                if (got == 1 && signalNumber > 0 && signalNumber < NSIG) {
                    kill(-run.pid, signalNumber);
                } else if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
                    // The client was killed: so is what it ran.
                    run.clientGone = true;
                    kill(-run.pid, SIGKILL);
                }
            }
            if (watched[1 + 2 * i].revents) {
                int status = 0;
                rusage usage{};
                if (wait4(run.pid, &status, 0, &usage) == run.pid) {
                    // Whatever the test left running in its session ends with it.
                    kill(-run.pid, SIGTERM);
                    zygote_protocol::Result result{};
                    result.status = status;
                    // User and system time together: 1.5 s and 0.25 s give 1750000.
                    result.cpuMicroseconds =
                        (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1'000'000LL +
                        usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
                    if (!run.clientGone)
                        writeFully(run.connection, &result, sizeof result);
                    close(run.connection);
                    close(run.pidfd);
                    // Only marked here; erasing inside the loop would shift the runs against their
                    // entries in `watched`.
                    run.pid = -1;
                }
            }
        }
        std::erase_if(runs, [](const Run& run) { return run.pid < 0; });

        // New clients come last, as a run added earlier would have no entry in this round's
        // `watched`.
        if (!(watched[0].revents & POLLIN))
            continue;
        const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // A client sends its request at once; one that stalls must not hold up the others.
        timeval patience{5, 0};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        Request request;
        if (!readRequest(connection, request)) {
            closeStreams(request);
            close(connection);
            continue;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(listener);
            close(connection);
            // The child's copies of other clients' sockets would keep those connections open after
            // the server closed its own.
            for (const Run& run : runs) {
                close(run.connection);
                close(run.pidfd);
            }
            becomeTheTest(request, argc, argv);
            // Only the child gets here, and it continues in main() with the new argc and argv.
            return;
        }
        closeStreams(request);
        const int pidfd = pid > 0 ? int(syscall(SYS_pidfd_open, pid, 0)) : -1;
        // The client reads the pid, or -1 when the fork or the pidfd failed; a child without a
        // pidfd could not be watched, so it is killed and reaped below.
        const int32_t reply = pidfd >= 0 ? pid : -1;
        writeFully(connection, &reply, sizeof reply);
        if (pidfd < 0) {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
            close(connection);
            continue;
        }
        // The time limit was for the request only; zero removes it.
        timeval forever{0, 0};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &forever, sizeof forever);
        runs.push_back({pid, connection, pidfd, false});
    }
}
