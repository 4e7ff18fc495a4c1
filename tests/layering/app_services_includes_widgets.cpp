// Must not compile: the application's services link no widgets, so their headers are out of
// their reach.
#include <QWidget>
