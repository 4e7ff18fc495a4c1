// Must not compile: the project module sits below the application module.
#include "app/windows/main_window/main_window.h"
