// Must not compile: the application's model sits below its flows.
#include "app/flows/capture/capture_settings_rules.h"
