// The later launch of the single-instance tests, a process of its own as a second start of
// Frambolt is:
//   single_instance_child <server name> open <file>   exits 0 when it handed the file over
//   single_instance_child <server name> quit          exits 0 quitting, 3 refused, 4 no answer
#include "app/windows/shell/single_instance.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3)
        return 64;
    frambolt::SingleInstance instance(arguments.at(1));
    const QString mode = arguments.at(2);
    if (mode == QLatin1String("quit")) {
        switch (instance.requestQuit()) {
        case frambolt::SingleInstance::QuitAnswer::quitting: return 0;
        case frambolt::SingleInstance::QuitAnswer::refused: return 3;
        case frambolt::SingleInstance::QuitAnswer::noAnswer: return 4;
        }
    }
    if (mode == QLatin1String("open") && arguments.size() == 4)
        return instance.start({arguments.at(3)}) == frambolt::SingleInstance::Role::secondary ? 0
                                                                                              : 2;
    return 64;
}
