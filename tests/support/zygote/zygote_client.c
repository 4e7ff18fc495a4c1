/* Runs a test program through a zygote of that program (see support/main/test_zygote.h), or
 * the program itself when no zygote can serve:
 *
 *   frambolt_test_client program [arguments...]
 *
 * The first run of a program's build starts its zygote, which goes away by itself after a
 * minute without runs; a rebuilt program gets a zygote of its own. The run inherits this
 * process's arguments, environment, working folder and standard streams; SIGTERM, SIGINT,
 * SIGHUP and SIGQUIT sent here reach its session, and its exit status is this program's
 * (128 + the signal when a signal ended it, as a shell reports it). With
 * FRAMBOLT_TEST_ZYGOTE_COST naming a file, the run's processor seconds are appended to it,
 * since the run is no child of this process. FRAMBOLT_TEST_NO_ZYGOTE=1 runs every program
 * itself. */
#define _GNU_SOURCE
#include "zygote_protocol.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static int server = -1;
static volatile sig_atomic_t forwarded = 0;

static void forward(int signal_number)
{
    forwarded = signal_number;
    unsigned char byte = (unsigned char)signal_number;
    if (server >= 0 && write(server, &byte, 1) < 0) {
        /* the zygote is gone; the result read fails and says so */
    }
}

static void run_directly(char** argv)
{
    execv(argv[0], argv);
    fprintf(stderr, "frambolt_test_client: cannot run %s: %s\n", argv[0], strerror(errno));
    _exit(127);
}

static int connect_to(const char* path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    if (connect(fd, (struct sockaddr*)&address, sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

static int read_fully(int fd, void* buffer, size_t size)
{
    char* bytes = buffer;
    while (size > 0) {
        ssize_t got = read(fd, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return 0;
        bytes += got;
        size -= (size_t)got;
    }
    return 1;
}

static int write_fully(int fd, const void* buffer, size_t size)
{
    const char* bytes = buffer;
    while (size > 0) {
        ssize_t sent = write(fd, bytes, size);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return 0;
        bytes += sent;
        size -= (size_t)sent;
    }
    return 1;
}

/* Starts the program as a zygote in a session of its own, its output in a log beside the
 * socket, and waits until it accepts runs. Returns the connection, or -1. */
static int start_zygote(const char* program, const char* socket_path)
{
    char log_path[PATH_MAX];
    snprintf(log_path, sizeof log_path, "%.*s.log", (int)(strlen(socket_path) - 5), socket_path);
    pid_t zygote = fork();
    if (zygote < 0)
        return -1;
    if (zygote == 0) {
        setsid();
        int null = open("/dev/null", O_RDWR);
        int log = open(log_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(null, 0);
        dup2(null, 1);
        dup2(log >= 0 ? log : null, 2);
        close_range(3, ~0u, 0);
        if (chdir("/") != 0)
            _exit(126);
        setenv("FRAMBOLT_TEST_ZYGOTE", socket_path, 1);
        /* A program that does not serve only lists its tests, and the wait below ends. */
        execl(program, program, "--gtest_list_tests", (char*)NULL);
        _exit(127);
    }
    /* Loading the program's libraries takes a while on a busy machine. */
    const struct timespec pause = {0, 20 * 1000 * 1000};
    for (int attempt = 0; attempt < 60 * 50; ++attempt) {
        int fd = connect_to(socket_path);
        if (fd >= 0)
            return fd;
        if (waitpid(zygote, NULL, WNOHANG) == zygote)
            return -1;
        nanosleep(&pause, NULL);
    }
    kill(zygote, SIGKILL);
    return -1;
}

static int zygote_connection(const char* program)
{
    struct stat file;
    if (stat(program, &file) != 0)
        return -1;
    /* The socket's name stands for this build of this program. */
    char key[PATH_MAX + 128];
    snprintf(key, sizeof key, "%s|%lu|%lu|%lld.%ld|%lld", program, (unsigned long)file.st_dev,
             (unsigned long)file.st_ino, (long long)file.st_mtim.tv_sec, file.st_mtim.tv_nsec,
             (long long)file.st_size);
    unsigned long long hash = 1469598103934665603ull;
    for (const char* c = key; *c; ++c)
        hash = (hash ^ (unsigned char)*c) * 1099511628211ull;
    const char* folder = getenv("TMPDIR");
    if (!folder || !*folder || strlen(folder) > 60)
        folder = "/tmp";
    char socket_path[128];
    snprintf(socket_path, sizeof socket_path, "%s/frambolt-zygote-%016llx.sock", folder, hash);

    int fd = connect_to(socket_path);
    if (fd >= 0)
        return fd;
    char lock_path[160];
    snprintf(lock_path, sizeof lock_path, "%s.lock", socket_path);
    int lock = open(lock_path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || flock(lock, LOCK_EX) != 0)
        return -1;
    fd = connect_to(socket_path); /* another run may have started it meanwhile */
    if (fd < 0)
        fd = start_zygote(program, socket_path);
    close(lock);
    return fd;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: frambolt_test_client program [arguments...]\n");
        return 2;
    }
    char program[PATH_MAX];
    const char* no_zygote = getenv("FRAMBOLT_TEST_NO_ZYGOTE");
    if ((no_zygote && strcmp(no_zygote, "1") == 0) || !realpath(argv[1], program))
        run_directly(argv + 1);
    server = zygote_connection(program);
    if (server < 0)
        run_directly(argv + 1);

    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd))
        run_directly(argv + 1);
    size_t size = strlen(cwd) + 1 + 16;
    for (int i = 1; i < argc; ++i)
        size += strlen(argv[i]) + 1;
    for (char** entry = environ; *entry; ++entry)
        size += strlen(*entry) + 1;
    char* blob = malloc(size);
    if (!blob)
        run_directly(argv + 1);
    size_t used = 0;
    used += (size_t)sprintf(blob + used, "%s", cwd) + 1;
    used += (size_t)sprintf(blob + used, "%d", argc - 1) + 1;
    for (int i = 1; i < argc; ++i)
        used += (size_t)sprintf(blob + used, "%s", argv[i]) + 1;
    for (char** entry = environ; *entry; ++entry)
        used += (size_t)sprintf(blob + used, "%s", *entry) + 1;

    struct RequestHeader header = {FRAMBOLT_ZYGOTE_MAGIC, (uint32_t)used};
    int streams[3] = {0, 1, 2};
    union {
        char buffer[CMSG_SPACE(sizeof streams)];
        struct cmsghdr align;
    } control;
    memset(&control, 0, sizeof control);
    struct iovec part = {&header, sizeof header};
    struct msghdr message;
    memset(&message, 0, sizeof message);
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control.buffer;
    message.msg_controllen = sizeof control.buffer;
    struct cmsghdr* rights = CMSG_FIRSTHDR(&message);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof streams);
    memcpy(CMSG_DATA(rights), streams, sizeof streams);
    int32_t pid = -1;
    if (sendmsg(server, &message, MSG_NOSIGNAL) != (ssize_t)sizeof header
        || !write_fully(server, blob, used) || !read_fully(server, &pid, sizeof pid) || pid <= 0)
        run_directly(argv + 1); /* nothing was started */
    free(blob);

    signal(SIGPIPE, SIG_IGN);
    struct sigaction forwarding;
    memset(&forwarding, 0, sizeof forwarding);
    forwarding.sa_handler = forward;
    sigaction(SIGTERM, &forwarding, NULL);
    sigaction(SIGINT, &forwarding, NULL);
    sigaction(SIGHUP, &forwarding, NULL);
    sigaction(SIGQUIT, &forwarding, NULL);

    struct Result result;
    if (!read_fully(server, &result, sizeof result)) {
        fprintf(stderr, "frambolt_test_client: the zygote of %s went away during the run\n", program);
        return 2;
    }
    const char* cost = getenv("FRAMBOLT_TEST_ZYGOTE_COST");
    if (cost && *cost) {
        FILE* file = fopen(cost, "a");
        if (file) {
            fprintf(file, "%.3f\n", (double)result.cpuMicroseconds / 1e6);
            fclose(file);
        }
    }
    if (WIFEXITED(result.status))
        return WEXITSTATUS(result.status);
    if (WIFSIGNALED(result.status)) {
        /* A crash is said here, since a run that dies of a signal prints nothing of it itself,
         * and its status alone reads like any failure. */
        if (WTERMSIG(result.status) != forwarded)
            fprintf(stderr, "frambolt_test_client: %s ended on signal %d (%s)\n", program,
                    WTERMSIG(result.status), strsignal(WTERMSIG(result.status)));
        return 128 + WTERMSIG(result.status);
    }
    return 2;
}
