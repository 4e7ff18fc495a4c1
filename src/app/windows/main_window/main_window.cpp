#include "app/windows/main_window/main_window.h"

#include "app/windows/alerts/alert_presenter.h"
#include "app/flows/account/account_gate.h"
#include "app/flows/permissions/permissions_flow.h"
#include "app/model/active_project.h"
#include "app/model/log/app_log.h"
#include "app/windows/capture/capture_settings_popover.h"
#include "app/windows/style/dark_surface_style.h"
#include "app/windows/main_window/logs_panel_text.h"
#include "app/windows/onboarding/permission_welcome_dialog.h"
#include "core/log_file.h"
#include "core/main_thread_check.h"
#include "editor/timeline/timeline_controller.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace frambolt {

namespace {

constexpr QSize kSmallMinimum(360, 320);

QLabel* label(const QString& text, const char* role = nullptr)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    if (role)
        l->setProperty("role", role);
    return l;
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Frambolt"));
    setObjectName(QStringLiteral("frambolt.main.window"));
    resize(720, 480);
}

MainWindow::MainWindow(const MainWindowParts& parts, std::function<QWidget*(QWidget*)> signInPage,
                       QMenu* menu, QWidget* parent)
    : MainWindow(parent)
{
    m_parts.emplace(parts);
    m_controller = new MainWindowController(parts.startup, this);
    setMinimumSize(kSmallMinimum);
    resize(420, 520);
    setAcceptDrops(true);

    auto* surface = new QWidget;
    surface->setObjectName(QStringLiteral("frambolt_main_surface"));
    surface->setStyleSheet(darkSurfaceStyleSheet(QStringLiteral("QWidget#frambolt_main_surface")));
    auto* column = new QVBoxLayout(surface);
    column->setContentsMargins(14, 14, 14, 14);

    auto* bar = new QHBoxLayout;
    bar->addWidget(label(QStringLiteral("Frambolt"), "title"));
    bar->addStretch();
    if (menu) {
        // Where the desktop has no tray, the tray's menu lives here.
        auto* menuButton = new QToolButton;
        menuButton->setText(QStringLiteral("Menu"));
        menuButton->setObjectName(QStringLiteral("frambolt.main.menuButton"));
        menuButton->setPopupMode(QToolButton::InstantPopup);
        menuButton->setMenu(menu);
        bar->addWidget(menuButton);
    }
    column->addLayout(bar);

    m_pages = new QStackedWidget;
    m_signInFactory = std::move(signInPage);
    m_logs = buildLogsPage();
    m_empty = new QWidget;
    for (QWidget* page : {m_logs, m_empty})
        m_pages->addWidget(page);
    column->addWidget(m_pages, 1);
    m_column = column;
    setCentralWidget(surface);

    connect(m_controller, &MainWindowController::pageChanged, this, &MainWindow::renderPage);
    connect(m_controller, &MainWindowController::hideRequested, this, &QWidget::hide);
    connect(&parts.log, &AppLog::changed, this, &MainWindow::renderLogs);
    connect(&parts.project, &ActiveProject::timelineChanged, this, &MainWindow::renderLogs);
    m_alerts = new AlertPresenter(parts.alert, parts.startup.permissions, *this);
    connect(&parts.startup.gate, &AccountGate::mainWindowRequested, this, [this] {
        show();
        raise();
        activateWindow();
    });
    renderLogs();
    renderPage();
}

QWidget* MainWindow::buildWelcomePage()
{
    // "Done" finishes the setup; the window's close button stands for "Later" (closeEvent).
    return new PermissionWelcomeDialog(m_parts->startup.permissions, [this](bool completed) {
        m_controller->welcomeClosed(completed);
    });
}

QWidget* MainWindow::buildSignInPage()
{
    QWidget* page = m_signInFactory ? m_signInFactory(m_pages) : nullptr;
    if (page)
        return page;
    page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label(QStringLiteral("Sign in to Frambolt"), "title"));
    layout->addWidget(
        label(QStringLiteral("Signing in is not available in this build."), "secondary"));
    layout->addStretch();
    return page;
}

QWidget* MainWindow::largePage(MainWindowController::Page page)
{
    QWidget** slot = page == MainWindowController::Page::signIn    ? &m_signIn
                     : page == MainWindowController::Page::welcome ? &m_welcome
                                                                   : nullptr;
    if (!slot)
        return nullptr;
    if (!*slot) {
        // Built on first show: most starts never need one of them, and both animate.
        *slot = page == MainWindowController::Page::signIn ? buildSignInPage() : buildWelcomePage();
        // They have a fixed size of their own and sit beside the page stack, so the other
        // pages keep the window small while they are hidden.
        (*slot)->hide();
        m_column->addWidget(*slot, 0, Qt::AlignCenter);
    }
    return *slot;
}

QWidget* MainWindow::buildLogsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->addWidget(label(QStringLiteral("Logs"), "title"));
    header->addStretch();
    // The gear opens the capture settings popover.
    m_gearButton = new QToolButton;
    m_gearButton->setObjectName(QStringLiteral("frambolt.main.captureSettingsButton"));
    m_gearButton->setText(QString::fromUtf8("\u2699"));
    m_gearButton->setToolTip(QStringLiteral("Capture Settings"));
    m_gearButton->setFixedSize(32, 32);
    m_gearButton->setStyleSheet(QStringLiteral(
        "QToolButton { background: rgba(255,255,255,26); color: white; border-radius: 10px; "
        "font-size: 16px; font-weight: 600; padding: 0; }"));
    header->addWidget(m_gearButton);
    layout->addLayout(header);
    m_captureSettings =
        new CaptureSettingsPopover(m_parts->preferences, m_parts->capture,
                                   m_parts->startup.permissions, m_parts->startup.gate, this);
    connect(m_gearButton, &QToolButton::clicked, this, &MainWindow::toggleCaptureSettings);
    m_logList = new QListWidget;
    m_logList->setObjectName(QStringLiteral("frambolt.main.logs"));
    m_logList->setSelectionMode(QAbstractItemView::NoSelection);
    m_logList->setUniformItemSizes(true);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(9);
    m_logList->setFont(mono);
    layout->addWidget(m_logList, 3);
    // Where the same lines are kept between runs (a process without a log file has none).
    if (const LogFile* file = LogFile::processLog()) {
        QLabel* where = label(QStringLiteral("Also written to %1 (older lines in %1.1 and on)")
                                  .arg(QDir::toNativeSeparators(file->path())),
                              "secondary");
        where->setObjectName(QStringLiteral("frambolt.main.logFile"));
        where->setTextInteractionFlags(Qt::TextSelectableByMouse);
        where->setWordWrap(true);
        layout->addWidget(where);
    }
    layout->addWidget(label(QStringLiteral("Timeline"), "title"));
    m_timelineList = new QListWidget;
    m_timelineList->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(m_timelineList, 2);
    return page;
}

MainWindowController::Page MainWindow::page() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_controller ? m_controller->page() : MainWindowController::Page::empty;
}

void MainWindow::toggleCaptureSettings()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_captureSettings)
        return;
    if (m_captureSettings->isVisible())
        m_captureSettings->hide();
    else
        m_captureSettings->popUp(m_gearButton);
}

void MainWindow::renderPage()
{
    if (!m_controller)
        return;
    const MainWindowController::Page page = m_controller->page();
    const bool wasLarge =
        (m_signIn && !m_signIn->isHidden()) || (m_welcome && !m_welcome->isHidden());
    QWidget* large = largePage(page);
    m_pages->setVisible(!large);
    for (QWidget* candidate : {m_welcome, m_signIn})
        if (candidate)
            candidate->setVisible(candidate == large);
    // The welcome and sign-in windows have the fixed size of their page; leaving them gives the
    // small surface back.
    if (large) {
        fitLargePage();
    } else if (wasLarge) {
        setMinimumSize(kSmallMinimum);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resizeKeepingCentre(QSize(420, 520));
    }
    if (page == MainWindowController::Page::logs)
        m_pages->setCurrentWidget(m_logs);
    else if (page == MainWindowController::Page::empty)
        m_pages->setCurrentWidget(m_empty);
}

void MainWindow::fitLargePage()
{
    const QSize page = sizeHint();
    const bool grows = size().width() < page.width() || size().height() < page.height();
    // A fixed size tells a tiling window manager to float the window at that size, and others
    // that it is not to be resized.
    setFixedSize(page);
    resizeKeepingCentre(page);
    if (!grows || !testAttribute(Qt::WA_Mapped))
        return;
    // Such a manager decides as a window maps, and gives a tiled window its tile whatever the
    // window asks for: a page larger than the window it comes into would be cut. Mapped again,
    // the window is floated whole.
    m_reshowing = true;
    hide();
    show();
    m_reshowing = false;
}

void MainWindow::resizeKeepingCentre(const QSize& wanted)
{
    if (!isVisible() || !screen()) {
        resize(wanted); // the window manager places it when it is shown
        return;
    }
    // A window manager places a window at the size it was shown with; growing it from its top
    // left corner afterwards would push the larger page towards the screen's edge, or past it
    // on a small screen. One not placed yet goes where a new window would: the middle.
    const QRect screenArea = screen()->availableGeometry();
    QRect frame(QPoint(), wanted + (frameGeometry().size() - size()));
    frame.moveCenter(testAttribute(Qt::WA_Mapped) ? frameGeometry().center() : screenArea.center());
    const int x = std::clamp(frame.left(), screenArea.left(),
                             std::max(screenArea.left(), screenArea.right() + 1 - frame.width()));
    const int y = std::clamp(frame.top(), screenArea.top(),
                             std::max(screenArea.top(), screenArea.bottom() + 1 - frame.height()));
    move(x, y);
    resize(wanted);
}

void MainWindow::renderLogs()
{
    // The log has no length limit: a list view keeps thousands of lines cheap to show.
    m_logList->clear();
    m_logList->addItems(m_parts->log.logs());
    m_timelineList->clear();
    for (const TimelineTrack& track : m_parts->project.timeline().tracks) {
        auto* header = new QListWidgetItem(logs_panel_text::trackHeader(track));
        QFont bold = header->font();
        bold.setBold(true);
        header->setFont(bold);
        m_timelineList->addItem(header);
        for (const TimelineClip& clip : track.clips)
            m_timelineList->addItem(
                QStringLiteral("    %1    %2")
                    .arg(clip.name, logs_panel_text::clipDuration(clip.duration)));
    }
}

QStringList MainWindow::visibleLogLines() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QStringList lines;
    for (int i = 0; i < m_logList->count(); ++i)
        lines << m_logList->item(i)->text();
    return lines;
}

QStringList MainWindow::visibleTimelineLines() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QStringList lines;
    for (int i = 0; i < m_timelineList->count(); ++i)
        lines << m_timelineList->item(i)->text().trimmed();
    return lines;
}

void MainWindow::contentAppeared()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_controller)
        m_controller->contentAppeared();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_controller && !m_reshowing)
        QTimer::singleShot(0, this, &MainWindow::contentAppeared);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Closing the welcome window puts the setup off until later.
    if (m_controller && m_controller->page() == MainWindowController::Page::welcome)
        m_controller->welcomeClosed(false);
    emit closedByUser();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    bool handled = false;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
        handled = true;
        emit fileDropped(url);
    }
    if (handled)
        event->acceptProposedAction();
}

} // namespace frambolt
