#pragma once

#include <QString>

namespace frambolt::test {

// A file below tests/fixtures: FRAMBOLT_FIXTURES when set (CTest sets it), else the
// tests/fixtures folder of the checkout above the test executable.
QString fixturePath(const QString& relative);

} // namespace frambolt::test
