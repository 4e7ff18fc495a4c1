#include "editor/ui/editor_event_monitors.h"

#include "editor/frambolt_editor_view.h"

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

constexpr Qt::KeyboardModifiers commandModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

class KeyMonitor final : public QObject {
public:
    KeyMonitor(FramboltEditorView& editor, QWidget* window) : m_editor(editor), m_window(window) {}

    // A key press reaches the native window first and its focus widget after that; the
    // monitor looks at the first delivery only, so it sees each press once.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWindowType() ||
            !belongsToFocusedEditorWindow(static_cast<QWindow*>(watched)))
            return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (isEscapeKey(key)) {
            m_editor.handleEscape();
            return true;
        }
        if (m_editor.isEditorTextInputFocused() || isEditableTextInput(QApplication::focusWidget()))
            return false;
        const bool plain = !(key.modifiers() & commandModifiers);
        if (key.key() == Qt::Key_Space && plain && !key.isAutoRepeat()) {
            m_editor.togglePlayback();
            return true;
        }
        if (key.key() == Qt::Key_Delete || key.key() == Qt::Key_Backspace) {
            const auto& remove = m_editor.windowActionHooks().removeFocusedItem;
            remove ? remove() : m_editor.removeFocusedItem();
            return true;
        }
        return false;
    }

private:
    // The application is active, its key window is the editor's window, the editor knows its
    // window number, and the key went to that window (not to a menu or another window).
    bool belongsToFocusedEditorWindow(const QWindow* target) const
    {
        if (!m_window || !m_editor.state().livePreview.editorWindowNumber.has_value() ||
            QGuiApplication::applicationState() != Qt::ApplicationActive)
            return false;
        return QApplication::activeWindow() == m_window && target == m_window->windowHandle();
    }

    FramboltEditorView& m_editor;
    QPointer<QWidget> m_window;
};

class SidebarFocusClickMonitor final : public QObject {
public:
    explicit SidebarFocusClickMonitor(FramboltEditorView& editor) : m_editor(editor) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWindowType() ||
            !m_editor.isSidebarTextInputFocused())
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
            m_editor.clearSidebarTextInputFocus();
            if (QWidget* key = QApplication::activeWindow())
                if (QWidget* focused = key->focusWidget())
                    focused->clearFocus();
        });
        return false;
    }

private:
    FramboltEditorView& m_editor;
};

} // namespace

EditorEventMonitors::EditorEventMonitors(FramboltEditorView& editor, QWidget* window)
    : m_editor(editor), m_window(window)
{
}

EditorEventMonitors::~EditorEventMonitors()
{
    removeKeyMonitor();
    removeSidebarFocusClickMonitor();
}

void EditorEventMonitors::installKeyMonitor()
{
    if (m_keyMonitor || !qApp)
        return;
    m_keyMonitor = std::make_unique<KeyMonitor>(m_editor, m_window);
    qApp->installEventFilter(m_keyMonitor.get());
}

void EditorEventMonitors::installSidebarFocusClickMonitor()
{
    if (m_clickMonitor || !qApp)
        return;
    m_clickMonitor = std::make_unique<SidebarFocusClickMonitor>(m_editor);
    qApp->installEventFilter(m_clickMonitor.get());
}

void EditorEventMonitors::removeKeyMonitor()
{
    if (m_keyMonitor && qApp)
        qApp->removeEventFilter(m_keyMonitor.get());
    m_keyMonitor.reset();
}

void EditorEventMonitors::removeSidebarFocusClickMonitor()
{
    if (m_clickMonitor && qApp)
        qApp->removeEventFilter(m_clickMonitor.get());
    m_clickMonitor.reset();
}

} // namespace frambolt
