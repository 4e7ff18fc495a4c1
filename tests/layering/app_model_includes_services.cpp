// Must not compile: the application's model sits below its services.
#include "app/services/font_catalog.h"
