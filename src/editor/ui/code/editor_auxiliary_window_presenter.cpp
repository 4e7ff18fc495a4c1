/*
 * Turns a wanted open or closed state into a real window. scheduleUpdate() stores the latest wish
 * and queues applyPendingUpdate(), which opens, refreshes or closes the panel. A close by the user
 * arrives through the panel's close event, drops the panel and queues the write of false to the
 * owner. Flags tell the two kinds of close apart and hold back openings until that write is made.
 * The part pointers are set while a panel exists and are cleared together with it.
 */
#include "editor/ui/code/editor_auxiliary_window_presenter.h"

#include "editor/ui/editor_palette.h"
#include "core/main_thread_check.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace frambolt {

namespace {

constexpr int kMargin = 24;
constexpr int kTopOffset = 72;
constexpr double kFloatingCornerRadius = 16;

} // namespace

// With an editor at x 100, 1200 wide, on a 1920 wide area and a 720 wide panel, x is 1300 - 720 -
// 24 = 556. With the editor at x 0 and 700 wide it would be -44, so the panel is centred at -10
// and then moved to 24.
QPoint auxiliaryWindowOrigin(const QRect& editorFrame, const QRect& availableArea,
                             const QSize& panelSize)
{
    const int w = panelSize.width();
    const int h = panelSize.height();
    // Edges are computed as position plus size because QRect::right() and bottom() give one less.
    const int right = editorFrame.x() + editorFrame.width();
    const int bottom = availableArea.y() + availableArea.height();
    int x = right - w - kMargin;
    if (x < availableArea.x() + kMargin)
        x = editorFrame.x() + editorFrame.width() / 2 - w / 2;
    x = std::max(x, availableArea.x() + kMargin);
    x = std::min(x, availableArea.x() + availableArea.width() - w - kMargin);
    int y = editorFrame.y() + kTopOffset;
    // The lower limit goes first, so a panel too tall for the area keeps its top margin: with 1060
    // in an area of 1080 from 0, y becomes -4 and then 24.
    y = std::min(y, bottom - h - kMargin);
    y = std::max(y, availableArea.y() + kMargin);
    return {x, y};
}

// The window: the header row of accessories over the content, on the standard dark
// background or, in the floating look, on a rounded translucent shape.
class EditorAuxiliaryWindowPresenter::Panel : public QWidget {
public:
    // Qt::Window makes this a separate window although it has a parent; the parent still deletes
    // it along with itself.
    Panel(EditorAuxiliaryWindowPresenter& presenter, QWidget* owner)
        : QWidget(owner, Qt::Window), m_presenter(presenter)
    {
    }
    bool floating = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        // Reached from closeWindow() as well, since close() sends this event too; panelWillClose()
        // sorts the two cases out.
        m_presenter.panelWillClose();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (!floating) {
            painter.fillRect(rect(), standardChromeBackgroundColor());
            return;
        }
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The corners outside the shape stay see-through because the floating look sets
        // WA_TranslucentBackground.
        shape.addRoundedRect(rect(), kFloatingCornerRadius, kFloatingCornerRadius);
        painter.fillPath(shape, standardChromeBackgroundColor());
    }

private:
    EditorAuxiliaryWindowPresenter& m_presenter;
};

QWidget* EditorAuxiliaryWindowPresenter::panel() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_panel.data();
}

QColor EditorAuxiliaryWindowPresenter::standardChromeBackgroundColor()
{
    return editor_palette::rgb(0.14, 0.14, 0.16);
}

EditorAuxiliaryWindowPresenter::EditorAuxiliaryWindowPresenter(
    std::function<void(bool)> writePresented, QWidget* anchor)
    : QWidget(anchor), m_writePresented(std::move(writePresented))
{
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

EditorAuxiliaryWindowPresenter::~EditorAuxiliaryWindowPresenter()
{
    // Set first, so an update requested while the window closes is no longer queued.
    m_isDismantled = true;
    closeWindow();
}

void EditorAuxiliaryWindowPresenter::scheduleUpdate(bool isPresented, Configuration configuration)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Stored before the early return, so later calls replace earlier ones. Calls with true, false
    // and true in one turn queue one application, which sees the last true and the last
    // configuration.
    m_pendingIsPresented = isPresented;
    m_configuration = std::move(configuration);
    if (m_isUpdateScheduled || m_isDismantled)
        return;
    m_isUpdateScheduled = true;
    QMetaObject::invokeMethod(this, &EditorAuxiliaryWindowPresenter::applyPendingUpdate,
                              Qt::QueuedConnection);
}

void EditorAuxiliaryWindowPresenter::applyPendingUpdate()
{
    if (m_isDismantled)
        return;
    // Cleared before any window work, so an update scheduled while content is being built gets a
    // turn of its own.
    m_isUpdateScheduled = false;
    const std::optional<bool> update = std::exchange(m_pendingIsPresented, std::nullopt);
    if (!update)
        return;
    // Counts an update even when it is dropped just below.
    ++m_appliedUpdateCount;
    // An update made before the user's close reached the owner must not open the window again.
    if (*update && m_isAwaitingFlagWrite)
        return;
    if (*update)
        presentWindow();
    else
        closeWindow();
}

void EditorAuxiliaryWindowPresenter::presentWindow()
{
    const Configuration& c = m_configuration;
    // Only a missing panel is built and placed. An existing one keeps its content, size and
    // position, so a refresh does not undo what the user moved or resized.
    if (!m_panel) {
        m_panel = new Panel(*this, window());
        // Closing must not delete the panel by itself; closeWindow() and panelWillClose() do that
        // through deleteLater().
        m_panel->setAttribute(Qt::WA_DeleteOnClose, false);
        m_panel->setPalette(editor_palette::darkPalette());
        auto* layout = new QVBoxLayout(m_panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_header = new QWidget(m_panel);
        auto* header = new QHBoxLayout(m_header);
        header->setContentsMargins(0, 0, 0, 0);
        header->addStretch(1);
        layout->addWidget(m_header);
        configurePanelChrome();
        m_panel->setMinimumSize(c.minSize);
        // The larger value wins in each dimension: a default of 500x700 with a minimum of 560x480
        // opens at 560x700.
        m_panel->resize(c.defaultSize.expandedTo(c.minSize));
        if (c.content) {
            m_content = c.content();
            m_content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            layout->addWidget(m_content, 1);
        }
        configureAccessories();
        // Needs the final size, and comes before show() so the window does not appear elsewhere
        // and jump.
        positionPanelRelativeToAnchor();
        m_panel->show();
        m_panel->raise();
        m_panel->activateWindow();
        return;
    }
    m_panel->setWindowTitle(c.title);
    m_panel->setMinimumSize(c.minSize);
    configurePanelChrome();
    configureAccessories();
    // A visible window is neither raised nor activated, so routine updates do not take the focus
    // from the editor.
    if (m_panel->isVisible())
        return;
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
}

void EditorAuxiliaryWindowPresenter::configurePanelChrome()
{
    const bool floating = !m_configuration.usesStandardWindowChrome;
    m_panel->setWindowTitle(m_configuration.title);
    // A new panel starts as a plain Qt::Window with floating false, so the standard look returns
    // here at once; flags are rewritten only when the look changes.
    if (floating == m_panel->floating && m_panel->windowFlags().testFlag(Qt::Window))
        return;
    m_panel->floating = floating;
    // setWindowFlags() hides a widget, so the earlier visibility is remembered and restored below.
    const bool visible = m_panel->isVisible();
    if (floating) {
        m_panel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        m_panel->setAttribute(Qt::WA_TranslucentBackground);
    } else {
        m_panel->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                Qt::WindowMinMaxButtonsHint);
        m_panel->setAttribute(Qt::WA_TranslucentBackground, false);
    }
    m_panel->setPalette(editor_palette::darkPalette());
    if (visible)
        m_panel->show();
}

void EditorAuxiliaryWindowPresenter::configureAccessories()
{
    auto* header = static_cast<QHBoxLayout*>(m_header->layout());
    // Takes the slot by reference to keep the member in step: no builder removes the view, a
    // filled slot is kept, and an empty one is built.
    const auto place = [&](QWidget*& slot, const std::function<QWidget*()>& build, bool leading) {
        if (!build) {
            delete slot;
            slot = nullptr;
            return;
        }
        if (slot)
            return;
        slot = build();
        // The header already holds a stretch, so index 0 puts the leading view before it and
        // appending puts the trailing one after it.
        if (leading)
            header->insertWidget(0, slot);
        else
            header->addWidget(slot);
    };
    place(m_leading, m_configuration.titlebarLeadingContent, true);
    place(m_trailing, m_configuration.titlebarTrailingContent, false);
    m_header->setVisible(m_leading || m_trailing);
}

void EditorAuxiliaryWindowPresenter::positionPanelRelativeToAnchor()
{
    QWidget* owner = window();
    QScreen* screen = owner && owner != this ? owner->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without a visible owner there is nothing to align with, so the panel is centred on the
    // screen; without a screen it stays where it is.
    if (!screen || !owner || owner == this || !owner->isVisible()) {
        if (screen)
            m_panel->move(screen->availableGeometry().center() - m_panel->rect().center());
        return;
    }
    m_panel->move(auxiliaryWindowOrigin(owner->frameGeometry(), screen->availableGeometry(),
                                        m_panel->size()));
}

void EditorAuxiliaryWindowPresenter::closeWindow()
{
    if (!m_panel)
        return;
    // close() delivers its event before returning. The flag makes panelWillClose() ignore it, so
    // false is not written back and the panel is not released twice.
    m_isClosingProgrammatically = true;
    QPointer<Panel> panel = m_panel;
    panel->hide();
    panel->close();
    m_isClosingProgrammatically = false;
    if (panel)
        panel->deleteLater();
    m_panel = nullptr;
    m_content = m_header = m_leading = m_trailing = nullptr;
}

void EditorAuxiliaryWindowPresenter::panelWillClose()
{
    if (m_isClosingProgrammatically)
        return;
    // This runs inside the panel's own close event, so the panel must survive until that event
    // returns; hence deleteLater().
    if (m_panel)
        m_panel->deleteLater();
    m_panel = nullptr;
    m_content = m_header = m_leading = m_trailing = nullptr;
    m_isAwaitingFlagWrite = true;
    // The guarded pointer turns the queued call into a no-op if the presenter is gone by then.
    QPointer<EditorAuxiliaryWindowPresenter> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            // Cleared before the setter runs, so an opening requested from then on is accepted
            // again.
            self->m_isAwaitingFlagWrite = false;
            if (self->m_writePresented)
                self->m_writePresented(false);
        },
        Qt::QueuedConnection);
}

} // namespace frambolt
