// Built into every benchmark program: prints the vector level before anything is measured.

#include "support/vector_level_line.h"

namespace {

const bool g_printed = [] {
    std::printf("%s\n", frambolt::bench::vectorLevelLine().c_str());
    std::fflush(stdout);
    return true;
}();

} // namespace
