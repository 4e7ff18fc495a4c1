#pragma once

#include <QMainWindow>

namespace frambolt {

// The application's main window, titled "Frambolt".
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace frambolt
