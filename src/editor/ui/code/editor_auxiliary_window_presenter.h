#pragma once

// Shows content in a window of its own next to the editor window, driven by a flag: when the
// flag becomes true the window opens (or is refreshed), when it becomes false it closes, and
// when the user closes the window the flag is written back false. The presenter itself is an
// invisible zero-size widget in the owner's window, the anchor the window is placed by.
//
// Updates coalesce: any number of them within one turn of the event loop lead to one
// application of the last. A window closed by the presenter itself writes nothing back.
//
// Thread contract: main thread only.

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

namespace frambolt {

// Where a new window of `panelSize` opens, top-left in screen coordinates (y grows
// downwards): its right edge 24 pt inside the editor window's, its top 72 pt below the
// editor's top (centred on the editor when the right edge would leave the screen area), then
// kept 24 pt inside the available screen area, the right and top margins applied last.
QPoint auxiliaryWindowOrigin(const QRect& editorFrame, const QRect& availableArea,
                             const QSize& panelSize);

class EditorAuxiliaryWindowPresenter : public QWidget {
    Q_OBJECT
public:
    struct Configuration {
        QString title;
        QSize defaultSize{640, 720};
        QSize minSize{560, 620};
        // The standard dark window, or the floating look: a frameless tool window on top with
        // rounded corners.
        bool usesStandardWindowChrome = false;
        // Built when the window needs them; unset: none. The leading and trailing views form a
        // header row above the content.
        std::function<QWidget*()> titlebarLeadingContent;
        std::function<QWidget*()> titlebarTrailingContent;
        std::function<QWidget*()> content;
    };

    // `writePresented` is the flag's setter, called (queued) with false after a user close.
    EditorAuxiliaryWindowPresenter(std::function<void(bool)> writePresented, QWidget* anchor);
    // Closes the window; updates still queued do nothing.
    ~EditorAuxiliaryWindowPresenter() override;

    // The owner's latest state: applied once on a later turn of the event loop.
    void scheduleUpdate(bool isPresented, Configuration configuration);

    // The open window, if any, and its parts.
    QWidget* panel() const;
    QWidget* contentWidget() const { return m_content; }
    QWidget* leadingAccessory() const { return m_leading; }
    QWidget* trailingAccessory() const { return m_trailing; }
    // How many queued updates were applied (a burst of updates applies once).
    int appliedUpdateCount() const { return m_appliedUpdateCount; }

    static QColor standardChromeBackgroundColor();

private:
    class Panel;
    void applyPendingUpdate();
    void presentWindow();
    void closeWindow();
    void panelWillClose();
    void configurePanelChrome();
    void configureAccessories();
    void positionPanelRelativeToAnchor();

    std::function<void(bool)> m_writePresented;
    QPointer<Panel> m_panel;
    QWidget* m_content = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_leading = nullptr;
    QWidget* m_trailing = nullptr;
    std::optional<bool> m_pendingIsPresented;
    Configuration m_configuration;
    bool m_isUpdateScheduled = false;
    bool m_isClosingProgrammatically = false;
    bool m_isDismantled = false;
    bool m_isAwaitingFlagWrite = false; // the user closed the window; false is on its way
    int m_appliedUpdateCount = 0;
};

} // namespace frambolt
