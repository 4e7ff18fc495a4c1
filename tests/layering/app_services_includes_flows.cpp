// Must not compile: the application's services sit below its flows.
#include "app/flows/capture/capture_settings_rules.h"
