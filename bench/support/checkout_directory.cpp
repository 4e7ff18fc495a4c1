#include "support/checkout_directory.h"

namespace frambolt::bench {

// The only benchmark source that knows where the checkout is, so that every other one is the
// same in every checkout and comes from the compiler cache when another checkout compiled it.
QString checkoutDirectory()
{
    return QStringLiteral(FRAMBOLT_BENCH_SOURCE_DIR);
}

} // namespace frambolt::bench
