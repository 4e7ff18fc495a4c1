#pragma once

// What the benchmarks that record a private X server run beside themselves: programs started
// with their output discarded, an Xvfb of a given size in a session of its own (as a desktop's
// X server is), and busy threads that load the processors.

#include "core/background_thread_priority.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace frambolt::bench {

// Starts a program with its output discarded (its standard error into `errorFile` when one is
// named) and `extraEnv` ("NAME=value") over this process's environment; gives its process id, 0
// when it could not be started.
inline pid_t spawnChild(const std::vector<std::string>& args,
                        const std::vector<std::string>& extraEnv = {},
                        const std::string& errorFile = {})
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = extraEnv;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string key = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(), [&](const auto& x) {
            return x.substr(0, x.find('=')) == key;
        });
        if (!replaced)
            envStrings.push_back(entry);
    }
    std::vector<char*> envp;
    for (const std::string& e : envStrings)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

// Stops a child and waits for it.
inline void stopChild(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

// A private Xvfb of one size; gives its display name (":N"), empty when it did not start.
inline std::string startXvfb(int width, int height, pid_t& pid)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const std::string screen = std::to_string(width) + 'x' + std::to_string(height) + "x24";
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",       "-displayfd",   fd.c_str(),  "-screen",
                          "0",          screen.c_str(), "-nolisten", "tcp",
                          "+extension", "Composite",    "-noreset",  nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // In a session of its own, as a desktop's X server is: where the kernel shares the
    // processors between sessions first, the server then gets its own share instead of one
    // taken from the recorder's session.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const int spawned =
        posix_spawnp(&pid, "Xvfb", &actions, &attributes, const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        pid = 0;
        return {};
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number.push_back(c);
    close(fds[0]);
    return number.empty() ? std::string() : ':' + number;
}

// Keeps `threads` threads busy until the process is terminated (a child process's whole
// work); in the idle scheduling class when `background`, as the application's background
// workers run.
inline int runBusyThreads(int threads, bool background)
{
    std::vector<std::thread> spinners;
    std::atomic<std::uint64_t> sink{0};
    for (int i = 0; i < threads; ++i)
        spinners.emplace_back([&sink, background] {
            if (background)
                frambolt::runCurrentThreadInIdleTime();
            std::uint64_t x = 1;
            while (true) {
                for (int k = 0; k < 1'000'000; ++k)
                    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
                sink.fetch_add(x & 1, std::memory_order_relaxed);
            }
        });
    for (std::thread& t : spinners)
        t.join();
    return 0;
}

} // namespace frambolt::bench
