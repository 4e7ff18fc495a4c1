#pragma once

#include <QString>

namespace frambolt::test {

// A file below tests/fixtures: FRAMBOLT_FIXTURES when set (CTest sets it), else the
// tests/fixtures folder of the checkout above the test executable.
QString fixturePath(const QString& relative);

// A file below the checkout the tests were built from: FRAMBOLT_SOURCE_DIR (the test main sets
// it), e.g. sourceTreePath("resources/Fonts").
QString sourceTreePath(const QString& relative = {});

// A helper program built beside the test executable (the processes that tests start, kill or
// talk to: segmented_export_child, single_instance_child, ...).
QString helperProgram(const QString& name);

} // namespace frambolt::test
