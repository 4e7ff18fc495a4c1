#pragma once

// Where this checkout and its build tree are, for the test main to put in the environment.

namespace frambolt::test {

const char* checkoutSourceDirectory();      // the checkout's root
const char* checkoutFixturesDirectory();    // tests/fixtures of the checkout
const char* buildTreeMediaCacheDirectory(); // generated media when there is no home folder

} // namespace frambolt::test
