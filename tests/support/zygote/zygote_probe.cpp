// The program the launcher's test runs through a zygote: it prints what it was started with,
// and can end with a status, leave a process behind, or wait to be stopped.
//
//   zygote_probe [exit N | linger FILE]
#include "../main/test_zygote.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    serveTestZygoteIfAsked(argc, argv);
    char cwd[4096] = {};
    if (!getcwd(cwd, sizeof cwd))
        return 120;
    const char* probe = std::getenv("PROBE");
    std::printf("session-leader=%d zygote-variable=%d cwd=%s probe=%s args=%d",
                getsid(0) == getpid(), std::getenv("FRAMBOLT_TEST_ZYGOTE") != nullptr, cwd,
                probe ? probe : "", argc);
    for (int i = 1; i < argc; ++i)
        std::printf(" [%s]", argv[i]);
    std::printf("\n");
    std::fflush(stdout);
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "exit")
        return std::atoi(argv[2]);
    if (mode == "linger") {
        // A process left behind, and the wait for a signal. The file is written once the
        // child is `sleep` (its end of the pipe closes as it executes), so that whoever reads
        // the file finds the child under that name.
        int started[2];
        if (pipe2(started, O_CLOEXEC) != 0)
            return 121;
        if (fork() == 0) {
            execlp("sleep", "sleep", "300", nullptr);
            _exit(127);
        }
        close(started[1]);
        char byte;
        while (read(started[0], &byte, 1) < 0 && errno == EINTR) {
        }
        close(started[0]);
        if (FILE* file = std::fopen(argv[2], "w")) {
            std::fprintf(file, "%d\n", getpid());
            std::fclose(file);
        }
        pause();
    }
    return 0;
}
