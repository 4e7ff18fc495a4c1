/*
 * Lays out, paints and drives the floating bar and the update banner that can cover it. Clicks on
 * the controls leave as signals carrying a mode or a device, and dropped local files leave one by
 * one. Mouse events from the controls, through an event filter, and from the bar's own surface
 * meet in one drag tracker, which decides whether a press stays a click or becomes a drag. The
 * tracker reports pointer offsets and does not move the window itself. While a release is offered,
 * the row of controls stays in place but is dimmed and takes no mouse input.
 */
#include "app/windows/capture/recording_bar_widget.h"

#include "app/model/state/capture_input_record.h"
#include "app/windows/capture/every_workspace_window.h"
#include "app/windows/capture/floating_window.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace frambolt {

using namespace recording_bar;

namespace {

// The order is shared by position with the icon list in the constructor, with m_modes and with the
// index chosen in modeButton(), so all four must change together.
const CaptureMode kModes[] = {CaptureMode::display, CaptureMode::window, CaptureMode::region};

// The selectors match the object names given in the UpdateBanner constructor; renaming one side
// alone drops the styling without any error. The last rule fades the text of a disabled button, as
// "Installing..." is.
const char* const kBannerStyle = R"(
QLabel#frambolt_bar_banner_title { color: rgba(255,255,255,235); font-size: 11px;
                                   font-weight: bold; }
QLabel#frambolt_bar_banner_version { color: rgba(255,255,255,194); font-size: 11px;
                                     font-weight: bold; background: rgba(255,255,255,26);
                                     border-radius: 9px; padding: 3px 7px; }
QLabel#frambolt_bar_banner_subtitle { color: rgba(255,255,255,189); font-size: 12px; }
QPushButton#frambolt_bar_banner_skip { color: rgba(255,255,255,189); font-size: 12px;
    font-weight: 600; background: rgba(255,255,255,20); border: none; border-radius: 12px;
    padding: 6px 10px; }
QPushButton#frambolt_bar_banner_update { color: rgba(255,255,255,245); font-size: 12px;
    font-weight: 600; background: rgba(75,0,130,199); border: none; border-radius: 12px;
    padding: 6px 12px; }
QPushButton:disabled { color: rgba(255,255,255,140); }
)";

// Fill, outline, drop highlight, window mask and banner all take their shape from here, so their
// corners line up. The radius stays the same for any rectangle, which is why outlines inset by a
// fraction of a pixel still follow the edge.
QPainterPath barShape(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, kBarCornerRadius, kBarCornerRadius);
    return path;
}

} // namespace

// Keeps the order of the URLs and any duplicates. A mixed drag yields just its local files, so one
// file next to a web link still counts as a file drop.
std::vector<QUrl> droppedFileURLs(const QMimeData& mime)
{
    std::vector<QUrl> files;
    if (!mime.hasUrls())
        return files;
    for (const QUrl& url : mime.urls())
        if (url.isLocalFile())
            files.push_back(url);
    return files;
}

// The banner gets no layout slot in the bar: the bar sets its geometry and visibility. Its buttons
// are relayed as the banner's own signals, so a listener need not know the buttons.
UpdateBanner::UpdateBanner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frambolt.recordingBar.banner"));
    setStyleSheet(QString::fromLatin1(kBannerStyle));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 8, 14, 8);
    row->setSpacing(12);
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Update available"));
    title->setObjectName(QStringLiteral("frambolt_bar_banner_title"));
    m_version = new QLabel;
    m_version->setObjectName(QStringLiteral("frambolt_bar_banner_version"));
    heading->addWidget(title);
    heading->addWidget(m_version);
    heading->addStretch();
    m_subtitle = new QLabel;
    m_subtitle->setObjectName(QStringLiteral("frambolt_bar_banner_subtitle"));
    m_subtitle->setMinimumWidth(40);
    // An ignored width hint keeps a long changelog line from widening the row and pushing the
    // buttons out; the label takes what is left, down to 40 pixels, and the text is cut off there.
    m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text->addLayout(heading);
    text->addWidget(m_subtitle);
    row->addLayout(text, 1);
    row->addSpacing(8);
    m_skip = new QPushButton(QStringLiteral("Skip"));
    m_skip->setObjectName(QStringLiteral("frambolt_bar_banner_skip"));
    m_update = new QPushButton(QStringLiteral("Update"));
    m_update->setObjectName(QStringLiteral("frambolt_bar_banner_update"));
    for (QPushButton* button : {m_skip, m_update}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::ArrowCursor);
        row->addWidget(button);
    }
    connect(m_skip, &QPushButton::clicked, this, &UpdateBanner::skipClicked);
    connect(m_update, &QPushButton::clicked, this, &UpdateBanner::updateClicked);
}

void UpdateBanner::setRelease(const FramboltAppRelease& release)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_version->setText(releaseVersionPill(release));
    const QString subtitle = releaseSubtitle(release);
    // The tool tip carries the full line, since the label itself may show only its beginning.
    m_subtitle->setToolTip(subtitle);
    m_subtitle->setText(subtitle);
}

// Only the update button changes: disabling it stops a second click while an installation runs,
// and passing false restores both its caption and its clicks. Skip stays enabled throughout.
void UpdateBanner::setInstalling(bool installing)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_update->setText(installing ? QStringLiteral("Installing...") : QStringLiteral("Update"));
    m_update->setEnabled(!installing);
}

QString UpdateBanner::versionText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_version->text();
}

void UpdateBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset puts the one-pixel outline on pixel centres, so it is drawn sharp and
    // is not cut at the widget's edge. The gradient is partly transparent, which lets the dimmed
    // row show through.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient shade(box.topLeft(), box.bottomRight());
    shade.setColorAt(0, QColor(0, 0, 0, 158));
    shade.setColorAt(1, QColor(0, 0, 0, 128));
    painter.setPen(QColor(255, 255, 255, 36));
    painter.setBrush(shade);
    painter.drawPath(barShape(box));
}

// Builds every control once; later calls only change what is shown. The creation order is the
// order on screen from left to right, and the banner comes last, as a sibling of the row and not a
// part of it.
RecordingBarWidget::RecordingBarWidget(QSizeF barSize, bool translucent, QWidget* parent)
    : QWidget(parent, floatingWindowFlags(Qt::Tool | Qt::FramelessWindowHint |
                                          Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)),
      m_translucent(translucent)
{
    setObjectName(QStringLiteral("frambolt.recordingBar"));
    setWindowTitle(QStringLiteral("Frambolt"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The bar never becomes the active window, and Qt shows tool tips only over active
    // windows unless told otherwise.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    if (translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);
    setFixedSize(barSize.toSize());

    m_row = new QWidget(this);
    m_row->setGeometry(rect());
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(int(kHorizontalInset), int(kVerticalInset), int(kHorizontalInset),
                            int(kVerticalInset));
    row->setSpacing(7);
    // A one-pixel line as tall as the bar without its insets: 64 - 2 * 6 = 52.
    const auto divider = [&] {
        auto* line = new QWidget;
        line->setFixedSize(1, int(kBarHeight - 2 * kVerticalInset));
        line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,36);"));
        row->addWidget(line);
    };
    m_close = addControl(BarControl::Kind::close, QStringLiteral("close"));
    row->addWidget(m_close);
    divider();
    const QString modeIcons[] = {QStringLiteral("rectangle.inset.filled"),
                                 QStringLiteral("macwindow"), QStringLiteral("square.dashed")};
    for (int i = 0; i < 3; ++i) {
        BarControl* mode = addControl(BarControl::Kind::mode, modeHoverID(kModes[i]));
        mode->setText(modeButtonTitle(kModes[i]));
        mode->setToolTip(modeButtonToolTip(kModes[i]));
        mode->setIconName(modeIcons[i]);
        // The mode is captured by value because the loop index is gone by the time a click
        // arrives.
        connect(mode, &QAbstractButton::clicked, this,
                [this, m = kModes[i]] { emit modeClicked(m); });
        m_modes[i] = mode;
        row->addWidget(mode);
    }
    divider();
    for (const CaptureInputRecord& input : captureInputRecords()) {
        BarControl* source = addControl(BarControl::Kind::source, input.barToggle.hoverID);
        connect(source, &QAbstractButton::clicked, this,
                [this, device = input.device] { emit sourceClicked(device); });
        m_sources.emplace_back(input.device, source);
        row->addWidget(source);
    }
    // The stretch takes all spare width, which holds Open, options and the menu button at the
    // right end. Showing or hiding the menu button therefore shifts its neighbours and leaves no
    // hole.
    row->addStretch(1);
    row->addSpacing(4);
    m_open = addControl(BarControl::Kind::open, QStringLiteral("open"));
    m_open->setText(QStringLiteral("Open"));
    m_open->setToolTip(recording_bar::openButtonToolTip());
    row->addWidget(m_open);
    m_options = addControl(BarControl::Kind::options, QStringLiteral("options"));
    m_options->setToolTip(recording_bar::optionsButtonToolTip());
    row->addWidget(m_options);
    m_appMenuButton = addControl(BarControl::Kind::menu, QStringLiteral("menu"));
    m_appMenuButton->setToolTip(recording_bar::appMenuButtonToolTip());
    m_appMenuButton->hide();
    row->addWidget(m_appMenuButton);
    connect(m_close, &QAbstractButton::clicked, this, &RecordingBarWidget::closeClicked);
    connect(m_options, &QAbstractButton::clicked, this, &RecordingBarWidget::optionsClicked);

    // The menu has no entries of its own here. QMenu emits aboutToShow before it appears, and that
    // signal is passed on so that a listener can fill it just in time.
    m_openMenu = new QMenu(this);
    m_openMenu->setObjectName(QStringLiteral("frambolt.recordingBar.openMenu"));
    connect(m_openMenu, &QMenu::aboutToShow, this, &RecordingBarWidget::openMenuAboutToShow);
    connect(m_open, &QAbstractButton::clicked, this, [this] { popUpAbove(*m_openMenu, *m_open); });
    connect(m_appMenuButton, &QAbstractButton::clicked, this, [this] {
        if (!m_appMenu)
            return;
        // Emitted before the menu is measured and placed, so entries changed by a directly
        // connected listener are counted in its size.
        emit appMenuAboutToShow();
        popUpAbove(*m_appMenu, *m_appMenuButton);
    });

    m_banner = new UpdateBanner(this);
    m_banner->setGeometry(rect());
    m_banner->hide();

    if (!translucent) {
        // Without a compositing manager the corners would show black.
        setMask(QRegion(barShape(rect()).toFillPolygon().toPolygon()));
    }
}

// The control must be a direct child of m_row: both the event filter and the repaint loop below
// find controls by that parent. Adding it to the layout is left to the caller, which decides its
// place.
BarControl* RecordingBarWidget::addControl(BarControl::Kind kind, const QString& id)
{
    auto* control = new BarControl(kind, id, m_hover, m_row);
    control->installEventFilter(this);
    // A leave of one control may follow the enter of its neighbour: all repaint.
    connect(control, &BarControl::hoverChanged, m_row, [this] {
        for (QObject* child : m_row->children())
            if (auto* other = qobject_cast<BarControl*>(child))
                other->update();
    });
    return control;
}

// The menu is shown first because its entries, and with them its size, are settled only once
// aboutToShow has run. Measuring before popup() could place it by the size of its previous
// contents.
void RecordingBarWidget::popUpAbove(QMenu& menu, const BarControl& button)
{
    menu.popup(QPoint(0, 0)); // fills itself, then moves above the button
    const QPoint anchor = button.mapToGlobal(QPoint(0, 0));
    const QSize size = menu.sizeHint();
    QPoint place(anchor.x(), anchor.y() - size.height() - 4);
    // A wide menu from a button near the screen's right edge opens leftwards.
    if (const QScreen* screen = button.screen()) {
        const QRect area = screen->availableGeometry();
        // QRect::right() is the last column inside, hence the + 1. On a screen area from 0 to
        // 1919, a menu 200 wide over a button at x = 1800 moves to 1919 + 1 - 200 = 1720. The
        // inner max keeps the upper bound from falling below the lower one, which std::clamp
        // forbids, when the menu is wider than the area.
        place.setX(std::clamp(place.x(), area.left(),
                              std::max(area.left(), area.right() + 1 - size.width())));
        // With too little room above the button, the menu starts at the top of the area and may
        // cover the button.
        place.setY(std::max(place.y(), area.top()));
    }
    menu.move(place);
}

// The menu must stay alive while it is set here, since only the pointer is kept. Pass null before
// destroying it earlier than the bar.
void RecordingBarWidget::setAppMenu(QMenu* menu)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_appMenu = menu;
    m_appMenuButton->setVisible(menu != nullptr);
}

BarControl& RecordingBarWidget::modeButton(CaptureMode mode) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return *m_modes[mode == CaptureMode::display ? 0 : mode == CaptureMode::window ? 1 : 2];
}

// A device without a toggle gets the first one, so the returned reference is valid as long as at
// least one input record exists.
BarControl& RecordingBarWidget::sourceToggle(RecordingDevice device) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto found =
        std::ranges::find(m_sources, device, &decltype(m_sources)::value_type::first);
    return *(found != m_sources.end() ? found : m_sources.begin())->second;
}

// May be called repeatedly with the same or another release: the texts are replaced before the
// banner becomes visible, so an old version is never shown first.
void RecordingBarWidget::setOfferedRelease(const std::optional<FramboltAppRelease>& release)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (release)
        m_banner->setRelease(*release);
    m_banner->setVisible(release.has_value());
    // The row under the banner is dimmed and takes no clicks or hovers.
    m_row->setAttribute(Qt::WA_TransparentForMouseEvents, release.has_value());
    if (release) {
        // The row owns its effect. Installing a new one deletes the one before it, and passing
        // null below deletes the last, so no pointer to it may be kept.
        auto* dim = new QGraphicsOpacityEffect(m_row);
        dim->setOpacity(0.18);
        m_row->setGraphicsEffect(dim);
        m_banner->raise();
    } else {
        m_row->setGraphicsEffect(nullptr);
    }
}

bool RecordingBarWidget::showsBanner() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Asks for the banner's own hidden flag, not isVisible(), which would be false whenever the
    // bar itself is not on screen.
    return !m_banner->isHidden();
}

// The row and the banner are in no layout of the bar, so both have to be given its full area here.
void RecordingBarWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_row->setGeometry(rect());
    m_banner->setGeometry(rect());
}

void RecordingBarWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    keepShownOnEveryWorkspace(*this);
    keepFloatingAbove(*this);
}

void RecordingBarWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    // Flat fills stand in for the frosted material: a dark gradient, nearly opaque without a
    // compositing manager, translucent with one.
    QLinearGradient fill(box.topLeft(), box.topRight());
    fill.setColorAt(0, m_translucent ? QColor(28, 29, 34, 214) : QColor(40, 41, 47));
    fill.setColorAt(1, m_translucent ? QColor(22, 23, 27, 224) : QColor(33, 34, 39));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // The body is filled without a pen and outlined in a second pass without a brush; otherwise
    // the translucent fill would be laid down twice inside the outline. Each outline is inset by
    // half its pen width, 0.5 for 1 and 0.75 for 1.5, to stay within the window.
    painter.drawPath(barShape(box));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 41), 1));
    painter.drawPath(barShape(box.adjusted(0.5, 0.5, -0.5, -0.5)));
    if (m_dropTargeted) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 31));
        painter.drawPath(barShape(box));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(255, 255, 255, 189), 1.5));
        painter.drawPath(barShape(box.adjusted(0.75, 0.75, -0.75, -0.75)));
    }
}

// Follows one left-button press through to its release. A true result means the event belongs to a
// drag and must not reach the control under the pointer; a press returns false, so the control
// still goes down and can click.
bool RecordingBarWidget::trackDrag(QEvent* event, QWidget* source)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Global coordinates are needed because the window may follow the pointer during the
            // drag, which would make positions relative to it jump back.
            m_pressGlobal = mouse->globalPosition();
            m_dragging = false;
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressGlobal || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPointF delta = mouse->globalPosition() - *m_pressGlobal;
        // The straight-line distance counts: 4 right and 4 down is about 5.7 and still a click, 5
        // and 5 is about 7.1 and starts the drag. Once started, a drag goes on even if the pointer
        // returns to within the threshold.
        if (!m_dragging && QLineF(QPointF(), delta).length() < kBarDragThreshold)
            return false;
        if (!m_dragging) {
            m_dragging = true;
            // The drag takes the press: the control under it will not click.
            if (auto* button = qobject_cast<QAbstractButton*>(source))
                button->setDown(false);
        }
        // The offset is the total since the press, not the step since the last move, so a receiver
        // adds it to the position at the drag's start and must not sum the values up.
        emit dragged(delta, false);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const bool wasDragging = m_dragging;
        // Only a press that became a drag reports a finish. The state is cleared either way, so
        // the next move without a press is ignored.
        if (m_pressGlobal && wasDragging)
            emit dragged(static_cast<QMouseEvent*>(event)->globalPosition() - *m_pressGlobal, true);
        m_pressGlobal.reset();
        m_dragging = false;
        return wasDragging;
    }
    default: return false;
    }
}

bool RecordingBarWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Consuming the moves and the release of a drag matters: a button that saw the pointer still
    // over it would go down again and click on release.
    if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->parentWidget() == m_row)
        if (trackDrag(event, widget))
            return true;
    return QWidget::eventFilter(watched, event);
}

// Gaps and dividers of the row reach these three handlers because plain widgets ignore mouse
// events and Qt then offers them to the parent. The tracker's result is not needed, as there is no
// control here to shield.
void RecordingBarWidget::mousePressEvent(QMouseEvent* event)
{
    trackDrag(event, this);
}

void RecordingBarWidget::mouseMoveEvent(QMouseEvent* event)
{
    trackDrag(event, this);
}

void RecordingBarWidget::mouseReleaseEvent(QMouseEvent* event)
{
    trackDrag(event, this);
}

// Ignoring the enter turns the whole drag away, so text or web links neither light up the bar nor
// get dropped on it.
void RecordingBarWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (droppedFileURLs(*event->mimeData()).empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_dropTargeted = true;
    update();
}

void RecordingBarWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dropTargeted = false;
    update();
    QWidget::dragLeaveEvent(event);
}

void RecordingBarWidget::dropEvent(QDropEvent* event)
{
    // No leave event follows a drop, so the highlight has to be cleared here too, before any early
    // return.
    m_dropTargeted = false;
    update();
    const std::vector<QUrl> files = droppedFileURLs(*event->mimeData());
    if (files.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    for (const QUrl& file : files)
        emit fileDropped(file);
}

} // namespace frambolt
