#pragma once

/* What the test launcher's client and a test program serving as a zygote say to each other
 * over a Unix stream socket (C, so that the client needs no C++ runtime).
 *
 * client -> zygote: a RequestHeader carrying the client's standard input, output and error
 *                   (SCM_RIGHTS), then `size` bytes: the working folder, the argument count
 *                   in decimal, the arguments, then every environment entry, each ending
 *                   with a NUL.
 * zygote -> client: the child's pid as an int32_t (-1: not started, run the program itself).
 * client -> zygote: any number of single bytes, each a signal for the child's session.
 * zygote -> client: a Result once the child has ended. */

#include <stdint.h>

#ifdef __cplusplus
namespace zygote_protocol {
#endif

#define FRAMBOLT_ZYGOTE_MAGIC 0x5a79676fu

struct RequestHeader {
    uint32_t magic;
    uint32_t size;
};

struct Result {
    int32_t status;          /* as waitpid reports it */
    int32_t unused;
    int64_t cpuMicroseconds; /* user and system time of the child and what it waited for */
};

#ifdef __cplusplus
constexpr uint32_t magic = FRAMBOLT_ZYGOTE_MAGIC;
constexpr uint32_t maximumRequestSize = 1u << 20;
} // namespace zygote_protocol
#endif
