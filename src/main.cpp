#include "app/main_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Frambolt"));
    QApplication::setOrganizationName(QStringLiteral("Frambolt"));
    frambolt::MainWindow window;
    window.show();
    return QApplication::exec();
}
