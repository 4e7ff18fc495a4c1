// Must not compile: the application's model links no widgets, so their headers are out of its
// reach.
#include <QWidget>
