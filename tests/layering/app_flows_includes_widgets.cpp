// Must not compile: the application's flows link no widgets, so their headers are out of their
// reach.
#include <QWidget>
