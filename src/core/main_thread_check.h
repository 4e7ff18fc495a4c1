#pragma once

// The check of a "main thread only" contract. A public function of a class whose header says
// main thread only starts with FRAMBOLT_ASSERT_MAIN_THREAD(): in a build configured with
// FRAMBOLT_MAIN_THREAD_CHECKS (the test trees) a call from any other thread prints the function
// and aborts, so the call fails a test instead of racing now and then; elsewhere (the release
// build) the macro compiles to nothing.
//
// The main thread is the thread the application object lives on. Before the application object
// exists and after it is gone there is nothing to compare with, and every thread passes: a test
// without an application object runs its code on whatever thread it likes.
//
// Thread contract: any thread.

#include <QCoreApplication>
#include <QThread>

#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace frambolt {

// Where a check was made: the function, its file and line.
#if defined(__cpp_lib_source_location)
using CallSite = std::source_location;
#else
// A standard library without std::source_location (clang 14's view of this one, which the fuzz
// build compiles with) gets the same facts from the builtins it is made of.
class CallSite {
public:
    static constexpr CallSite current(const char* function = __builtin_FUNCTION(),
                                      const char* file = __builtin_FILE(),
                                      unsigned line = __builtin_LINE()) noexcept
    {
        return CallSite(function, file, line);
    }
    constexpr const char* function_name() const noexcept { return m_function; }
    constexpr const char* file_name() const noexcept { return m_file; }
    constexpr unsigned line() const noexcept { return m_line; }

private:
    constexpr CallSite(const char* function, const char* file, unsigned line) noexcept
        : m_function(function), m_file(file), m_line(line)
    {
    }

    const char* m_function;
    const char* m_file;
    unsigned m_line;
};
#endif

// True on the application object's thread, and on every thread while there is none.
inline bool isOnMainThread() noexcept
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application == nullptr || QThread::currentThread() == application->thread();
}

// Prints the function `where` names and the thread it was called on, then aborts.
[[noreturn]] void failMainThreadCheck(CallSite where) noexcept;

// Aborts through failMainThreadCheck unless isOnMainThread(). Active in every build: the macro
// below decides where it is called.
inline void checkMainThread(CallSite where = CallSite::current()) noexcept
{
    if (!isOnMainThread())
        failMainThreadCheck(where);
}

} // namespace frambolt

#if defined(FRAMBOLT_MAIN_THREAD_CHECKS)
#define FRAMBOLT_ASSERT_MAIN_THREAD() ::frambolt::checkMainThread()
#else
#define FRAMBOLT_ASSERT_MAIN_THREAD() static_cast<void>(0)
#endif
