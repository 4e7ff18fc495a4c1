#pragma once

// The harnesses fuzz_replay holds, by name (the table is generated with the program).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace frambolt::fuzz {

struct ReplayHarness {
    const char* name;
    int (*testOneInput)(const uint8_t* data, size_t size);
};

extern const std::vector<ReplayHarness> replayHarnesses;

} // namespace frambolt::fuzz
