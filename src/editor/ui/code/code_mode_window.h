#pragma once

// The project-JSON window of one editor window: "Code Mode", opened and closed by the
// editor's isCodeModeWindowPresented through an auxiliary window presenter. Its panel holds
// the search row (Search, Replace, "Replace", "All"), the JSON editor, and the action row
// ("Reload", "Format", "Validate", then "Apply"); the title row shows the status line. Every
// control calls a command of the editor; the panel follows the editor's state.
//
// Thread contract: main thread only.

#include <QWidget>

class QLabel;

namespace frambolt {

class CodeModeActionButton;
class EditorAuxiliaryWindowPresenter;
class CodeModeController;
class EditorReadPort;
class WorkspaceController;
class JSONCodeEditor;
class CodeModeSearchField;

// The content of the window: search row, editor, action row.
class CodeModePanel : public QWidget {
    Q_OBJECT
public:
    CodeModePanel(const EditorReadPort& reads, CodeModeController& codeMode,
                  WorkspaceController& workspace, QWidget* parent = nullptr);

    // Brings the fields and the editor in line with the editor's state.
    void refresh();

    JSONCodeEditor* codeEditor() const { return m_codeEditor; }
    CodeModeSearchField* searchField() const { return m_search; }
    CodeModeSearchField* replaceField() const { return m_replace; }
    // By title: "Replace", "All", "Reload", "Format", "Validate", "Apply".
    CodeModeActionButton* button(const QString& title) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const EditorReadPort& m_reads;
    CodeModeController& m_codeMode;
    WorkspaceController& m_workspace;
    CodeModeSearchField* m_search = nullptr;
    CodeModeSearchField* m_replace = nullptr;
    JSONCodeEditor* m_codeEditor = nullptr;
    QWidget* m_editorFrame = nullptr;
};

// The zero-size anchor in the editor window that keeps the window in step with the editor.
class CodeModeWindow : public QWidget {
    Q_OBJECT
public:
    CodeModeWindow(const EditorReadPort& reads, CodeModeController& codeMode,
                   WorkspaceController& workspace, QWidget* editorWindow);

    EditorAuxiliaryWindowPresenter& presenter() const { return *m_presenter; }
    // The open window's content and status line; none while closed.
    CodeModePanel* panel() const;
    QLabel* statusLabel() const;

private:
    void sync();
    void showStatus(QLabel* status) const;

    const EditorReadPort& m_reads;
    CodeModeController& m_codeMode;
    WorkspaceController& m_workspace;
    EditorAuxiliaryWindowPresenter* m_presenter = nullptr;
};

} // namespace frambolt
