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

#include <source_location>

namespace frambolt {

// True on the application object's thread, and on every thread while there is none.
inline bool isOnMainThread() noexcept
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application == nullptr || QThread::currentThread() == application->thread();
}

// Prints the function `where` names and the thread it was called on, then aborts.
[[noreturn]] void failMainThreadCheck(std::source_location where) noexcept;

// Aborts through failMainThreadCheck unless isOnMainThread(). Active in every build: the macro
// below decides where it is called.
inline void checkMainThread(std::source_location where = std::source_location::current()) noexcept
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
