// Must not compile: the application's flows sit below its windows.
#include "app/windows/alerts/toast_service.h"
