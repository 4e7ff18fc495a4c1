#include "support/main/checkout_paths.h"

namespace frambolt::test {

// The only test source that knows where the checkout and the build tree are, so that every
// other object of the tests is the same in every checkout and comes from the compiler cache
// when another checkout of the machine compiled it.
const char* checkoutSourceDirectory()
{
    return FRAMBOLT_TEST_SOURCE_DIR;
}

const char* checkoutFixturesDirectory()
{
    return FRAMBOLT_TEST_FIXTURES;
}

const char* buildTreeMediaCacheDirectory()
{
    return FRAMBOLT_TEST_MEDIA_CACHE;
}

} // namespace frambolt::test
