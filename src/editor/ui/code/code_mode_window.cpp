/*
 * Connects the code-mode controls to the controller and shows the editor's state in them. User
 * input goes out as controller commands and focus reports; state comes back through
 * CodeModeWindow::sync(), which runs on editor changes, hands the presenter a fresh configuration
 * and refreshes whatever is open. The presenter applies that configuration on a later turn of the
 * event loop, so a window being opened is filled by the panel's constructor and the status label's
 * builder instead. The panel keeps no copy of the draft's state: it reads it anew at each refresh.
 */
#include "editor/ui/code/code_mode_window.h"
#include "editor/editor_change_follow.h"

#include "editor/code/code_mode_controller.h"
#include "editor/ui/code/code_mode_buttons.h"
#include "editor/ui/code/code_mode_search_field.h"
#include "editor/ui/code/code_mode_style.h"
#include "editor/ui/code/editor_auxiliary_window_presenter.h"
#include "editor/ui/code/json_code_editor.h"
#include "editor/workspace/workspace_controller.h"
#include "core/main_thread_check.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <functional>

namespace frambolt {

namespace {

using CodeModeField = WorkspaceFocus::CodeModeField;

// The rounded box around the JSON editor; its border shows the editor's focus.
class CodeEditorFrame : public QWidget {
public:
    CodeEditorFrame(JSONCodeEditor* editor, QWidget* parent) : QWidget(parent), m_editor(editor)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        // Adding the editor to the layout makes it a child of this frame, which is why the plain
        // m_editor pointer needs no cleanup. The 2 px margins leave room for a border of up to
        // 1.5.
        layout->addWidget(editor);
        setMinimumHeight(320);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Focus belongs to the editor, not to the frame, so the frame gets no repaint of its own
        // when it changes; the panel's focus callback calls update() on it.
        const bool focused = m_editor->hasFocus();
        const double width = focused ? 1.5 : 1;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2),
                            8, 8);
        painter.fillPath(path, editor_palette::black(0.4));
        painter.setPen(
            QPen(focused ? code_mode_style::blue(0.88) : editor_palette::white(0.1), width));
        painter.drawPath(path);
    }

private:
    JSONCodeEditor* m_editor;
};

// Returns a label without a parent; the presenter's header layout adopts it when it is placed.
QLabel* titleRowLabel(const QString& text, const QFont& font, const QMargins& padding)
{
    auto* label = new QLabel(text);
    label->setFont(font);
    label->setFixedHeight(32);
    label->setContentsMargins(padding);
    return label;
}

} // namespace

// Builds the rows first, then connects the fields, and fills them from the state last. The three
// references are kept, not copied, so their objects must outlive the panel.
CodeModePanel::CodeModePanel(const EditorReadPort& reads, CodeModeController& codeMode,
                             WorkspaceController& workspace, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_codeMode(codeMode), m_workspace(workspace)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    m_search = new CodeModeSearchField(QStringLiteral("Search"), this);
    m_replace = new CodeModeSearchField(QStringLiteral("Replace"), this);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_replace, 1);
    column->addLayout(searchRow);

    m_codeEditor = new JSONCodeEditor;
    m_editorFrame = new CodeEditorFrame(m_codeEditor, this);
    column->addWidget(m_editorFrame, 1);

    auto* actionRow = new QHBoxLayout;
    actionRow->setSpacing(8);
    actionRow->setContentsMargins(0, 0, 0, 2);
    column->addLayout(actionRow);

    // Serves the commands that take no argument. The search row's buttons are appended after both
    // fields, which have stretch 1 and so take up the spare width.
    const auto addButton = [this](QHBoxLayout* row, const QString& title, bool prominent,
                                  void (CodeModeController::*command)()) {
        auto* button = new CodeModeActionButton(title, prominent, this);
        // The title doubles as the object name, the key by which button() finds the widget.
        button->setObjectName(title);
        // Through std::invoke: gcc 12's vptr check misreads `(m_codeMode.*command)()` in a
        // lambda that captured `this`, and stops the sanitized build at every click.
        connect(button, &QAbstractButton::clicked, this,
                [this, command] { std::invoke(command, m_codeMode); });
        row->addWidget(button);
    };
    addButton(searchRow, QStringLiteral("Replace"), false,
              &CodeModeController::replaceNextInCodeMode);
    addButton(searchRow, QStringLiteral("All"), false, &CodeModeController::replaceAllInCodeMode);
    addButton(actionRow, QStringLiteral("Reload"), false,
              &CodeModeController::refreshCodeModeDraftFromProject);
    addButton(actionRow, QStringLiteral("Format"), false, &CodeModeController::formatCodeModeDraft);
    // Validate is built by hand because its command takes an argument and does not fit addButton's
    // member pointer type.
    auto* validate = new CodeModeActionButton(QStringLiteral("Validate"), false, this);
    validate->setObjectName(QStringLiteral("Validate"));
    connect(validate, &QAbstractButton::clicked, this,
            [this] { m_codeMode.validateCodeModeDraft(true); });
    actionRow->addWidget(validate);
    // The stretch takes the free space, which pushes Apply to the right end of the row.
    actionRow->addStretch(1);
    addButton(actionRow, QStringLiteral("Apply"), true, &CodeModeController::applyCodeModeDraft);

    // textEdited fires for the user's typing but not for setText(), so refresh() can write the
    // field without sending the query back to the controller.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_codeMode.setCodeModeSearchQuery(text); });
    // Passes the end of the selection rather than its start, so a match that is already selected
    // lies before the given position.
    connect(m_search, &QLineEdit::returnPressed, this,
            [this] { m_codeMode.findNextInCodeMode(m_codeEditor->textCursor().selectionEnd()); });
    connect(m_replace, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_codeMode.setCodeModeReplaceText(text); });
    // Makes the focus callback for one field, pairing the field's identifier with the state flag
    // that mirrors it.
    const auto reportFocus = [this](CodeModeField field, bool EditorWorkspaceState::*flag) {
        return [this, field, flag](bool focused) {
            // Reports only a real difference. Refreshing can itself move the focus to match the
            // state, and the callback that follows then finds the flag already equal and stops
            // there instead of writing it again.
            if (m_workspace.state().*flag != focused)
                m_workspace.focus().setCodeModeFieldFocused(field, focused);
            m_editorFrame->update();
        };
    };
    m_search->focusChanged = reportFocus(CodeModeField::searchField,
                                         &EditorWorkspaceState::isCodeModeSearchFieldFocused);
    m_replace->focusChanged = reportFocus(CodeModeField::replaceField,
                                          &EditorWorkspaceState::isCodeModeReplaceFieldFocused);
    m_codeEditor->focusChanged =
        reportFocus(CodeModeField::editor, &EditorWorkspaceState::isCodeEditorFocused);
    // A newly opened window shows the text from its start, not what an earlier one revealed.
    m_codeEditor->skipRevealsUpTo(m_reads.state().codeMode.codeModeRevealRevision);
    // Has to come after the reveals are skipped: refresh() passes the same reveal revision to
    // revealIfNeeded().
    refresh();
}

// Searches by type as well as by name and returns null for an unknown title.
CodeModeActionButton* CodeModePanel::button(const QString& title) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return findChild<CodeModeActionButton*>(title);
}

// Runs on each sync while the window is open, so it must leave alone what is already right.
void CodeModePanel::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const CodeModeState& c = m_reads.state().codeMode;
    // setText() moves the cursor to the end and clears the undo history, so it is called only when
    // the text differs. After the user's own typing has reached the state, both are equal and the
    // cursor stays put.
    if (m_search->text() != c.codeModeSearchQuery)
        m_search->setText(c.codeModeSearchQuery);
    if (m_replace->text() != c.codeModeReplaceText)
        m_replace->setText(c.codeModeReplaceText);
    // The text is applied before the reveal below, because the revealed range refers to positions
    // in the current text.
    m_codeEditor->applyOwnerState(m_codeMode.codeModeEditorStore(), c.codeModeEditorRevision,
                                  c.codeModeSearchQuery, m_workspace.state().isCodeEditorFocused);
    m_codeEditor->revealIfNeeded(c.codeModeRevealedRange, c.codeModeRevealRevision);
}

void CodeModePanel::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(),
                            EditorAuxiliaryWindowPresenter::standardChromeBackgroundColor());
}

// The presenter must exist before the first sync(), which uses it at once. As a child of this
// zero-size widget, it also has the editor window as its window() and can place the new window
// beside it.
CodeModeWindow::CodeModeWindow(const EditorReadPort& reads, CodeModeController& codeMode,
                               WorkspaceController& workspace, QWidget* editorWindow)
    : QWidget(editorWindow), m_reads(reads), m_codeMode(codeMode), m_workspace(workspace)
{
    setFixedSize(0, 0);
    m_presenter = new EditorAuxiliaryWindowPresenter(
        [this](bool presented) { m_workspace.setCodeModeWindowPresented(presented); }, this);
    followEditorChanges(reads, EditorChange::everythingButTime(), this, &CodeModeWindow::sync);
    sync();
}

// Null while the window is closed, and also between a sync that asks for it and the later turn
// that builds it.
CodeModePanel* CodeModeWindow::panel() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return qobject_cast<CodeModePanel*>(m_presenter->contentWidget());
}

QLabel* CodeModeWindow::statusLabel() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return qobject_cast<QLabel*>(m_presenter->trailingAccessory());
}

// Describes the whole window each time. The builders run only when the presenter lacks the part in
// question, so passing them again does not rebuild an open window.
void CodeModeWindow::sync()
{
    EditorAuxiliaryWindowPresenter::Configuration window;
    window.title = QStringLiteral("Code Mode");
    window.defaultSize = {720, 760};
    window.minSize = {560, 480};
    window.usesStandardWindowChrome = true;
    window.titlebarLeadingContent = [] {
        QLabel* label =
            titleRowLabel(QStringLiteral("Code Mode (.zel JSON)"),
                          code_mode_style::font(12.5, QFont::DemiBold), QMargins(14, 0, 0, 0));
        label->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 230);"));
        return label;
    };
    window.titlebarTrailingContent = [this] {
        QLabel* status = titleRowLabel(QString(), code_mode_style::font(10.5, QFont::Medium),
                                       QMargins(0, 0, 20, 0));
        showStatus(status);
        return status;
    };
    window.content = [this] { return new CodeModePanel(m_reads, m_codeMode, m_workspace); };
    m_presenter->scheduleUpdate(m_reads.state().panels.isCodeModeWindowPresented,
                                std::move(window));

    // An open window keeps its panel and label across updates, so both are brought up to date
    // here; while it is closed both are null and nothing happens.
    if (CodeModePanel* content = panel())
        content->refresh();
    if (QLabel* status = statusLabel())
        showStatus(status);
}

void CodeModeWindow::showStatus(QLabel* status) const
{
    const CodeModeState& c = m_reads.state().codeMode;
    // Without a message the label stays in place with empty text.
    status->setText(c.codeModeStatusMessage.value_or(QString()));
    const QColor color =
        c.codeModeStatusIsError ? code_mode_style::red(0.9) : code_mode_style::green(0.9);
    // HexArgb keeps the 0.9 opacity in the style sheet; QColor's default name format would drop
    // the alpha.
    status->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
}

} // namespace frambolt
