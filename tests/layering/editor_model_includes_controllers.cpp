// Must not compile: the editor's model sits below its controllers.
#include "editor/timeline/timeline_controller.h"
