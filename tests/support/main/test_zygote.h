#pragma once

// A test program loads a couple of hundred shared libraries (Qt, FFmpeg and what they pull in)
// before main() runs; resolving their symbols costs more processor time than most test cases
// do. Started with FRAMBOLT_TEST_ZYGOTE naming a socket, the program instead stays at the
// start of main() with everything loaded, and forks a fresh process for every test run that
// the launcher's client (support/zygote/zygote_client.c) asks for. The child takes the
// client's arguments, environment, working folder and standard streams, leads a session of
// its own and carries on through main() as if it had just been started, so each test still
// runs in a process of its own.
//
// Returns in the child (with argc and argv replaced); never returns in the serving process.
// Without FRAMBOLT_TEST_ZYGOTE it returns at once and changes nothing.
void serveTestZygoteIfAsked(int& argc, char**& argv);
