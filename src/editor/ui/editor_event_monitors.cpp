#include "editor/ui/editor_event_monitors.h"

#include "editor/editor_read_port.h"
#include "editor/keyboard/keyboard_controller.h"
#include "editor/workspace/workspace_controller.h"
#include "core/main_thread_check.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <optional>
#include <utility>

namespace frambolt {

bool isEditableTextInput(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (const auto* line = qobject_cast<const QLineEdit*>(widget))
            return !line->isReadOnly();
        if (const auto* text = qobject_cast<const QTextEdit*>(widget))
            return !text->isReadOnly();
        if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
            return !plain->isReadOnly();
        if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
            return !spin->isReadOnly();
    }
    return false;
}

namespace {

// The top-level widget a native window shows, if it is one of ours.
QWidget* widgetOfWindow(const QWindow* window)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window)
            return top;
    return nullptr;
}

bool isEscapeKey(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Escape || key.text() == QStringLiteral("\x1b");
}

// The key's character ignoring modifiers, lower-cased; none for keys without one.
QString keyCharacter(int key)
{
    if (key == Qt::Key_Plus)
        return QStringLiteral("=");
    if (key == Qt::Key_Underscore)
        return QStringLiteral("-");
    if (key > Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return QString(QChar(key)).toLower();
    return {};
}

EditorKeyPress editorKeyPress(const QKeyEvent& event, bool isRepeat)
{
    using Key = EditorKeyPress::Key;
    EditorKeyPress key;
    switch (event.key()) {
    case Qt::Key_Space: key.key = Key::space; break;
    case Qt::Key_Backspace: key.key = Key::backspace; break;
    case Qt::Key_Delete: key.key = Key::forwardDelete; break;
    case Qt::Key_Left: key.key = Key::leftArrow; break;
    case Qt::Key_Right: key.key = Key::rightArrow; break;
    default: key.key = isEscapeKey(event) ? Key::escape : Key::other; break;
    }
    key.character = keyCharacter(event.key());
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    key.command = modifiers.testFlag(Qt::ControlModifier);
    key.control = modifiers.testFlag(Qt::MetaModifier);
    key.option = modifiers.testFlag(Qt::AltModifier);
    key.shift = modifiers.testFlag(Qt::ShiftModifier);
    key.isRepeat = isRepeat;
    return key;
}

class KeyMonitor final : public QObject {
public:
    KeyMonitor(const EditorReadPort& reads, WorkspaceController& workspace,
               KeyboardController& keyboard, QWidget* window)
        : m_reads(reads), m_workspace(workspace), m_keyboard(keyboard), m_window(window)
    {
    }

    // One press reaches the application as a shortcut override (to the focus widget and its
    // parents) and then as a key press (to the window, then the focus widget and its
    // parents). The monitor acts on the first delivery it sees and answers every later one
    // of the same press alike: a press it used up is claimed from the menus' shortcuts and
    // never reaches a widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyRelease) {
            const auto& key = static_cast<const QKeyEvent&>(*event);
            m_lastRelease = std::pair(key.timestamp(), key.key());
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        auto& key = static_cast<QKeyEvent&>(*event);
        const PressIdentity press{key.timestamp(), key.key(), key.modifiers(), isRepeat(key)};
        bool swallowed = false;
        if (m_lastPress && m_lastPress->first == press) {
            swallowed = m_lastPress->second;
        } else {
            if (!belongsToFocusedEditorWindow(watched))
                return false;
            const bool textInput = m_workspace.focus().isEditorTextInputFocused() ||
                                   isEditableTextInput(QApplication::focusWidget());
            swallowed =
                m_keyboard.handleEditorKeyDown(editorKeyPress(key, press.isRepeat), textInput);
            m_lastPress = std::pair(press, swallowed);
        }
        if (swallowed)
            event->accept();
        return swallowed;
    }

private:
    // X repeats a held key as a release and a press with one timestamp. The toolkit tells them
    // from real ones by looking for the press while it handles the release; when the press has
    // not been read yet, both arrive as real, so the same time marks them as a repeat as well.
    bool isRepeat(const QKeyEvent& key) const
    {
        return key.isAutoRepeat() ||
               (m_lastRelease && key.timestamp() != 0 && m_lastRelease->first == key.timestamp() &&
                m_lastRelease->second == key.key());
    }

    struct PressIdentity {
        quint64 timestamp = 0;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        bool isRepeat = false;
        bool operator==(const PressIdentity&) const = default;
    };

    // The application is active, its key window is the editor's window, the editor knows its
    // window number, and the key went to that window (not to a menu, a dialog or another
    // window).
    bool belongsToFocusedEditorWindow(const QObject* target) const
    {
        if (!m_window || !m_reads.state().chrome.editorWindowNumber.has_value() ||
            QGuiApplication::applicationState() != Qt::ApplicationActive ||
            QApplication::activeWindow() != m_window)
            return false;
        if (target->isWindowType())
            return target == m_window->windowHandle();
        return target->isWidgetType() && static_cast<const QWidget*>(target)->window() == m_window;
    }

    const EditorReadPort& m_reads;
    WorkspaceController& m_workspace;
    KeyboardController& m_keyboard;
    QPointer<QWidget> m_window;
    std::optional<std::pair<PressIdentity, bool>> m_lastPress;
    std::optional<std::pair<quint64, int>> m_lastRelease; // timestamp, key
};

class SidebarFocusClickMonitor final : public QObject {
public:
    explicit SidebarFocusClickMonitor(WorkspaceController& workspace) : m_workspace(workspace) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWindowType() ||
            !m_workspace.focus().isSidebarTextInputFocused())
            return false;
        const auto* window = static_cast<const QWindow*>(watched);
        QWidget* top = widgetOfWindow(window);
        if (!top)
            top = QApplication::activeWindow();
        if (top) {
            const QPoint at = static_cast<const QMouseEvent*>(event)->position().toPoint();
            QWidget* hit = top->childAt(at);
            if (isEditableTextInput(hit ? hit : top))
                return false;
        }
        // After the press has been delivered: the press itself may move the focus.
        QTimer::singleShot(0, this, [this] {
            m_workspace.focus().clearSidebarTextInputFocus();
            if (QWidget* key = QApplication::activeWindow())
                if (QWidget* focused = key->focusWidget())
                    focused->clearFocus();
        });
        return false;
    }

private:
    WorkspaceController& m_workspace;
};

} // namespace

EditorEventMonitors::EditorEventMonitors(const EditorReadPort& reads,
                                         WorkspaceController& workspace,
                                         KeyboardController& keyboard, QWidget* window)
    : m_reads(reads), m_workspace(workspace), m_keyboard(keyboard), m_window(window)
{
}

EditorEventMonitors::~EditorEventMonitors()
{
    removeKeyMonitor();
    removeSidebarFocusClickMonitor();
}

void EditorEventMonitors::installKeyMonitor()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_keyMonitor || !qApp)
        return;
    m_keyMonitor = std::make_unique<KeyMonitor>(m_reads, m_workspace, m_keyboard, m_window);
    qApp->installEventFilter(m_keyMonitor.get());
}

void EditorEventMonitors::installSidebarFocusClickMonitor()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_clickMonitor || !qApp)
        return;
    m_clickMonitor = std::make_unique<SidebarFocusClickMonitor>(m_workspace);
    qApp->installEventFilter(m_clickMonitor.get());
}

void EditorEventMonitors::removeKeyMonitor()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_keyMonitor && qApp)
        qApp->removeEventFilter(m_keyMonitor.get());
    m_keyMonitor.reset();
}

void EditorEventMonitors::removeSidebarFocusClickMonitor()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_clickMonitor && qApp)
        qApp->removeEventFilter(m_clickMonitor.get());
    m_clickMonitor.reset();
}

} // namespace frambolt
