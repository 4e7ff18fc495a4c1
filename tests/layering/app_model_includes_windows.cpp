// Must not compile: the application's model sits below its windows.
#include "app/windows/shell/window_navigator.h"
