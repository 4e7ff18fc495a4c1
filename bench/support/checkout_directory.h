#pragma once

// Where the checkout that built the benchmarks is (its resources, scripts and fixtures).

#include <QString>

namespace frambolt::bench {

// The checkout's root directory.
QString checkoutDirectory();

} // namespace frambolt::bench
