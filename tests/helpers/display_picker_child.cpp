// The display picker in a process of its own, for a test that starts it on a display and at a
// scale of its choosing (QT_SCALE_FACTOR is read once, when the application starts): opens the
// picker over the primary screen, prints "points <w>x<h>" (the screen's size in points) and
// "size <label>" (the picker's size label) once it is shown, and ends.
#include "app/windows/capture/display_selection_service.h"
#include "app/windows/capture/display_selection_view.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>

using namespace frambolt;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DisplaySelectionService service([](const QScreen*) { return std::optional<std::uint32_t>(1); });
    service.selectDisplayAction([](const DisplaySelectionService::Result&) {});
    if (!service.view())
        return 3;
    QTimer::singleShot(0, &app, [&] {
        const QSize points = QGuiApplication::primaryScreen()->geometry().size();
        std::printf("points %dx%d\nsize %s\n", points.width(), points.height(),
                    qPrintable(service.view()->sizeText()));
        std::fflush(stdout);
        service.finish(std::unexpected(PickerError::displayCancelled()));
        app.quit();
    });
    return app.exec();
}
