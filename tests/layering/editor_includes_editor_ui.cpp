// Must not compile: the editor's controllers sit below its widgets.
#include "editor/ui/editor_palette.h"
