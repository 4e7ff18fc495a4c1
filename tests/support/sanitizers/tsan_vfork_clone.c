/* Linked into every program of the ThreadSanitizer build (FRAMBOLT_SANITIZE_THREAD), never
 * instrumented itself.
 *
 * QProcess starts a program with a clone that shares the parent's memory and stops the calling
 * thread until the child has exec'd (CLONE_VM | CLONE_VFORK). ThreadSanitizer's clone
 * interceptor takes every clone for a fork: the child, still in the parent's memory and on the
 * calling thread's sanitizer state, then marks that state as the child of a fork made while
 * threads ran, and from there on the parent's calling thread ignores its own accesses and
 * synchronisation and reports nothing, for the rest of the process. A run would pass blind
 * after its first QProcess. Such a clone goes straight to the C library's here; any other
 * clone goes on to the sanitizer's. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sched.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>

typedef int (*clone_function)(int (*)(void*), void*, int, void*, ...);

static clone_function libc_clone;
static clone_function next_clone;

__attribute__((constructor)) static void find_clones(void)
{
    void* libc = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    libc_clone = libc ? (clone_function)dlsym(libc, "clone") : NULL;
    next_clone = (clone_function)dlsym(RTLD_NEXT, "clone");
    if (!libc_clone || !next_clone) {
        fprintf(stderr, "tsan_vfork_clone: the C library's clone cannot be found\n");
        abort();
    }
}

int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    /* The optional arguments, as the C library's clone reads them: whatever the caller left
     * there when it passed fewer, which the kernel then ignores for these flags. */
    va_list rest;
    va_start(rest, arg);
    pid_t* parent_tid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    pid_t* child_tid = va_arg(rest, pid_t*);
    va_end(rest);
    const int vfork = CLONE_VM | CLONE_VFORK;
    clone_function target = (flags & vfork) == vfork ? libc_clone : next_clone;
    return target(fn, stack, flags, arg, parent_tid, tls, child_tid);
}
