// Must not compile: the project module sits below the application module.
#include "app/main_window/main_window.h"
