#include "app/windows/alerts/alert_dialog.h"

#include "app/windows/style/dark_surface_style.h"
#include "core/breakable_paths.h"
#include "editor/ui/editor_palette.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace frambolt {

namespace {

constexpr int kMargin = 20;
constexpr int kMinimumWidth = 360;
constexpr int kPreferredMaximumWidth = 560;
// What a title bar spends beside its text: the window menu and the three buttons of a usual
// frame, and the padding around them.
constexpr int kTitleBarControls = 170;

QLabel* textLabel(const QString& text, const char* role)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setProperty("role", role);
    return label;
}

// The keys that answer an alert, as a dialog takes them: Return, or Enter on the keypad, and
// Escape, without other modifiers.
bool isAnswerKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter ||
           event.key() == Qt::Key_Escape;
}

QRect availableArea(const QWidget* parent)
{
    QScreen* screen = parent ? parent->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
}

} // namespace

AlertDialog::AlertDialog(const FramboltAlert& alert, QWidget* parent)
    : QDialog(parent), m_alert(alert)
{
    setObjectName(QStringLiteral("frambolt.alert"));
    setWindowTitle(alert.title);
    setPalette(editor_palette::darkPalette());
    setStyleSheet(darkSurfaceStyleSheet(QStringLiteral("QDialog#frambolt\\.alert")) +
                  QStringLiteral("QLabel[role=\"message\"] { color: #c9c9d1; }"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin - 4);
    column->setSpacing(10);
    m_title = textLabel(alert.title, "title");
    m_title->setObjectName(QStringLiteral("alertTitle"));
    m_message = textLabel(breakablePaths(alert.message), "message");
    m_message->setObjectName(QStringLiteral("alertMessage"));
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setVisible(!alert.message.isEmpty());
    // Clicked, it takes the focus, and the keys that answer go to it first.
    m_message->installEventFilter(this);
    column->addWidget(m_title);
    column->addWidget(m_message);
    column->addSpacing(6);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const auto addButton = [&](const QString& text, bool primary) {
        auto* button = new QPushButton(text);
        button->setAutoDefault(false);
        // A focused button would answer Return on its press.
        button->installEventFilter(this);
        if (primary) {
            button->setProperty("role", "primary");
            button->setDefault(true);
            button->setFocus();
            m_default = button;
        }
        buttons->addWidget(button);
        return button;
    };
    if (alert.kind == FramboltAlert::Kind::relaunch) {
        connect(addButton(QStringLiteral("Later"), false), &QPushButton::clicked, this,
                &QDialog::reject);
        // "&&" shows as "&"; a lone one would mark the letter after it for Alt, and vanish.
        connect(addButton(QStringLiteral("Quit && Reopen"), true), &QPushButton::clicked, this,
                [this] {
                    m_relaunchChosen = true;
                    accept();
                });
    } else {
        connect(addButton(QStringLiteral("OK"), true), &QPushButton::clicked, this,
                &QDialog::accept);
    }
    column->addLayout(buttons);
    fitToText();
}

bool AlertDialog::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        answerKey(*static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void AlertDialog::keyPressEvent(QKeyEvent* event)
{
    if (!answerKey(*event))
        QDialog::keyPressEvent(event);
}

void AlertDialog::keyReleaseEvent(QKeyEvent* event)
{
    if (!answerKey(*event))
        QDialog::keyReleaseEvent(event);
}

bool AlertDialog::answerKey(QKeyEvent& event)
{
    if (!isAnswerKey(event))
        return false;
    event.accept();
    // The repeats of a held key come as releases and presses; only the key's own press and
    // release count.
    if (event.isAutoRepeat())
        return true;
    if (event.type() == QEvent::KeyPress) {
        m_pressedKey = event.key();
        return true;
    }
    if (m_pressedKey != event.key())
        return true;
    m_pressedKey.reset();
    if (event.key() == Qt::Key_Escape)
        reject();
    else if (m_default)
        m_default->click();
    return true;
}

int AlertDialog::widthForTitle(const QString& title, const QFont& font)
{
    QFont bold = font;
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + kTitleBarControls;
}

void AlertDialog::fitToText()
{
    ensurePolished();
    const QRect available = availableArea(parentWidget());
    const int widest = std::max(kMinimumWidth, available.width() - 2 * kMargin);
    // The heading's and the message's longest line, each on one line where the screen allows.
    int wanted = m_title->sizeHint().width();
    for (const QString& line : m_message->text().split(QLatin1Char('\n')))
        wanted = std::max(wanted, m_message->fontMetrics().horizontalAdvance(line));
    wanted += 2 * kMargin + 2;
    const int width = std::clamp(std::max({std::min(wanted, kPreferredMaximumWidth), kMinimumWidth,
                                           widthForTitle(windowTitle(), font())}),
                                 kMinimumWidth, widest);
    setFixedWidth(width);
    layout()->activate();
    const int height = layout()->totalHeightForWidth(width);
    setFixedHeight(std::min(height, available.height() - 2 * kMargin));
}

} // namespace frambolt
