#pragma once

#include "app/windows/capture/recording_bar_controls.h"
#include "cloud/app_version.h"

#include <QUrl>
#include <QWidget>

#include <array>
#include <optional>
#include <utility>
#include <vector>

class QMenu;
class QMimeData;
class QPushButton;
class QLabel;

namespace frambolt {

// The local files a drag carries, one per file; none for a drag without files (text, web
// links).
std::vector<QUrl> droppedFileURLs(const QMimeData& mime);

// The banner over the bar's row while a newer release is offered: "Update available", the
// version pill, the first changelog line, "Skip" and "Update".
class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    explicit UpdateBanner(QWidget* parent = nullptr);
    void setRelease(const FramboltAppRelease& release);
    void setInstalling(bool installing);
    QPushButton& skipButton() const { return *m_skip; }
    QPushButton& updateButton() const { return *m_update; }
    QString versionText() const;

signals:
    void skipClicked();
    void updateClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_version = nullptr;
    QLabel* m_subtitle = nullptr;
    QPushButton* m_skip = nullptr;
    QPushButton* m_update = nullptr;
};

// The recording bar's window: a frameless, always-on-top tool window that takes no focus and
// stays on every workspace, holding the row of controls (close; Display, Window, Area; camera,
// microphone, system audio; Open; options; the application menu once one is given) and, while a
// release is offered, the update banner over the dimmed row. It can be dragged from anywhere,
// controls included, once the pointer moved 6 points; shorter drags stay clicks. File drops are
// handed on one file at a time.
//
// The widget shows what it is told and reports what the user did; the panel owns the rules.
//
// Thread contract: main thread only.
class RecordingBarWidget : public QWidget {
    Q_OBJECT
public:
    explicit RecordingBarWidget(QSizeF barSize, bool translucent, QWidget* parent = nullptr);

    BarControl& closeButton() const { return *m_close; }
    BarControl& modeButton(CaptureMode mode) const;
    BarControl& sourceToggle(RecordingDevice device) const;
    BarControl& openButton() const { return *m_open; }
    BarControl& optionsButton() const { return *m_options; }
    // The application menu's button: hidden until `setAppMenu` gives it a menu.
    BarControl& appMenuButton() const { return *m_appMenuButton; }
    QMenu& openMenu() const { return *m_openMenu; }
    // Offers `menu` (not owned; none hides the button) from the menu button, above the bar.
    void setAppMenu(QMenu* menu);
    QMenu* appMenu() const { return m_appMenu; }
    UpdateBanner& banner() const { return *m_banner; }
    const BarHover& hover() const { return m_hover; }
    bool isDropTargeted() const { return m_dropTargeted; }

    // None hides the banner and gives the row its input back.
    void setOfferedRelease(const std::optional<FramboltAppRelease>& release);
    bool showsBanner() const;

signals:
    void closeClicked();
    void modeClicked(CaptureMode mode);
    void sourceClicked(RecordingDevice device);
    void optionsClicked();
    void openMenuAboutToShow();
    // The application menu is about to open from the bar.
    void appMenuAboutToShow();
    void fileDropped(const QUrl& url);
    // The pointer moved the bar by `delta` since the drag began; `finished` on release.
    void dragged(QPointF delta, bool finished);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    BarControl* addControl(BarControl::Kind kind, const QString& id);
    // Opens `menu` above `button`, left edges aligned.
    void popUpAbove(QMenu& menu, const BarControl& button);
    bool trackDrag(QEvent* event, QWidget* source);

    bool m_translucent = false;
    BarHover m_hover;
    QWidget* m_row = nullptr;
    BarControl* m_close = nullptr;
    std::array<BarControl*, 3> m_modes{};
    // The source toggles, one per capture input in the records' order.
    std::vector<std::pair<RecordingDevice, BarControl*>> m_sources;
    BarControl* m_open = nullptr;
    BarControl* m_options = nullptr;
    BarControl* m_appMenuButton = nullptr;
    QMenu* m_openMenu = nullptr;
    QMenu* m_appMenu = nullptr; // not owned; outlives the bar
    UpdateBanner* m_banner = nullptr;
    bool m_dropTargeted = false;
    std::optional<QPointF> m_pressGlobal;
    bool m_dragging = false;
};

} // namespace frambolt
