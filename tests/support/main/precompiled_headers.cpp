// Nothing of its own: the target that makes the test programs' precompiled header
// (tests/CMakeLists.txt) needs one source to compile.
