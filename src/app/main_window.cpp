/*
 * Gives the main window its title and a starting size, which is not fixed.
 */
#include "app/main_window.h"

namespace frambolt {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Frambolt"));
    resize(720, 480);
}

} // namespace frambolt
