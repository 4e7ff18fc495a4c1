/*
 * Builds a small window that stays on top at the first show and keeps it for later ones, so hiding
 * only orders it out. The window has no parent and is held by a guarded pointer: the destructor
 * deletes it, and if it was destroyed some other way, the next show builds a new one.
 */
#include "app/capture_ui/recording_bar_placeholder.h"

#include "app/app_model.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QToolButton>

namespace frambolt {

namespace {

// The first rule selects by object name, so the border and rounded corners don't spread to child
// widgets. The name must match the one set on the surface in show().
const char* const kStyle = R"(
QWidget#frambolt_recording_bar_surface { background: #1c1d22; border: 1px solid #3a3b43;
                                         border-radius: 12px; }
QLabel { color: #e8e8ec; font-size: 13px; }
QToolButton { background: #34353d; color: #f0f0f4; border: none; border-radius: 6px;
              padding: 5px 12px; }
QToolButton:hover { background: #43444d; }
)";

} // namespace

RecordingBarPlaceholder::RecordingBarPlaceholder(QMenu* menu) : m_menu(menu) {}

RecordingBarPlaceholder::~RecordingBarPlaceholder()
{
    delete m_panel.data();
}

void RecordingBarPlaceholder::show(AppModel& model)
{
    if (!m_panel) {
        auto* panel =
            new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        panel->setObjectName(QStringLiteral("frambolt.recordingBar"));
        panel->setWindowTitle(QStringLiteral("Frambolt"));
        // The window itself stays transparent and the inner surface paints the background;
        // otherwise the area outside the rounded corners would be filled.
        panel->setAttribute(Qt::WA_TranslucentBackground);
        auto* surface = new QWidget(panel);
        surface->setObjectName(QStringLiteral("frambolt_recording_bar_surface"));
        surface->setAttribute(Qt::WA_StyledBackground);
        surface->setStyleSheet(QString::fromLatin1(kStyle));
        auto* row = new QHBoxLayout(surface);
        row->setContentsMargins(16, 8, 8, 8);
        auto* text = new QLabel(QStringLiteral("Frambolt is ready to record"));
        text->setObjectName(QStringLiteral("frambolt.recordingBar.text"));
        row->addWidget(text);
        if (m_menu) {
            auto* button = new QToolButton;
            button->setText(QStringLiteral("Menu"));
            button->setPopupMode(QToolButton::InstantPopup);
            // The button doesn't take ownership of the menu, so deleting the panel leaves the menu
            // alone.
            button->setMenu(m_menu);
            row->addWidget(button);
        }
        auto* outer = new QHBoxLayout(panel);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(surface);
        // The size must be settled before the move, which uses the width. With a 1920 wide area
        // starting at 0,0 the centre is 959, so a 300 wide bar lands at x = 809, y = 24.
        panel->adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            panel->move(area.center().x() - panel->width() / 2, area.top() + 24);
        }
        m_panel = panel;
    }
    m_panel->show();
    m_panel->raise();
    model.appendLog(QStringLiteral("Showing recording bar"));
}

void RecordingBarPlaceholder::hide()
{
    if (m_panel)
        m_panel->hide();
}

bool RecordingBarPlaceholder::isVisible() const
{
    return m_panel && m_panel->isVisible();
}

} // namespace frambolt
