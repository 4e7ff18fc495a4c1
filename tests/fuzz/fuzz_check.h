#pragma once

// What every fuzz harness shares: the input as a QByteArray, and a check that stops the run
// with a message when a decoder breaks its contract (libFuzzer then keeps the input as a
// finding; the corpus replay fails).

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace frambolt::fuzz {

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline void check(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace frambolt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
