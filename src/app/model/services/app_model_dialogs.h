#pragma once

#include "capture/capture_device.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

// The app model's own modal dialogs. The model decides what each dialog asks; a presenter
// shows it and blocks until it is answered. The application's presenter uses Qt widgets
// (widgetAppModelDialogs(toasts) among the windows); the model's own answers none.
namespace frambolt {

// One file to open: files only, a single one.
struct OpenPanelRequest {
    QString title;
    QString message;
    QString prompt;                     // the confirm button's label
    QStringList nameFilters;            // e.g. "Cursor images (*.png *.svg)"
    std::optional<QString> startFolder; // none: the dialog's own default
    bool operator==(const OpenPanelRequest&) const = default;
};

// Thread contract: main thread only; every call blocks until the user answers.
class AppModelDialogs {
public:
    virtual ~AppModelDialogs() = default;
    // The chosen file, or none when cancelled.
    virtual std::optional<QUrl> runOpenPanel(const OpenPanelRequest& request) = 0;
    // A list of the options with the row `selectedIndex` chosen and the buttons "Enable" and
    // "Cancel". The chosen row after "Enable", or none.
    virtual std::optional<int> runSourcePicker(const QString& title, const QString& message,
                                               const std::vector<MediaSourceOption>& options,
                                               int selectedIndex) = 0;
    // A question with the confirm button `confirmLabel` first and "Cancel"; true only when
    // the confirm button was pressed.
    virtual bool runConfirmation(const QString& title, const QString& message,
                                 const QString& confirmLabel) = 0;
    // Shows a folder in the file manager.
    virtual void openFolder(const QUrl& folder) = 0;
    // Shows a file selected in its folder in the file manager.
    virtual void revealFile(const QUrl& file) = 0;
    // Opens a file in the desktop's default application for its type.
    virtual void openWithDefaultApplication(const QUrl& file) = 0;
};

// The presenter of a model without windows: every panel and question is cancelled and
// nothing is shown.
class UnansweredAppModelDialogs final : public AppModelDialogs {
public:
    std::optional<QUrl> runOpenPanel(const OpenPanelRequest&) override { return std::nullopt; }
    std::optional<int> runSourcePicker(const QString&, const QString&,
                                       const std::vector<MediaSourceOption>&, int) override
    {
        return std::nullopt;
    }
    bool runConfirmation(const QString&, const QString&, const QString&) override { return false; }
    void openFolder(const QUrl&) override {}
    void revealFile(const QUrl&) override {}
    void openWithDefaultApplication(const QUrl&) override {}
};

} // namespace frambolt
