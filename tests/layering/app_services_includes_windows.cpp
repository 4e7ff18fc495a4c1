// Must not compile: the application's services sit below its windows.
#include "app/windows/shell/window_navigator.h"
