#pragma once

// "Generate Cover": the cover ingredients as tiles, the shipped cover styles, the editable
// prompt that will be sent, the hook it carries, the cost, and the button that closes the pane
// and starts the generation. The media picker takes the pane's place while it is open.
//
// Showing the pane refreshes the hook and prompt from the title and renders the automatic
// cover and ingredients again (on the cover controller's worker).
//
// Thread contract: main thread only.

#include "editor/model/publish/cover/cover_attachment_rules.h"

#include <QUrl>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QStackedLayout;
class QVBoxLayout;

namespace frambolt {

class CoverMediaPicker;
class EditorReadPort;
class PublishCoverController;
class WorkspaceController;
class ImportController;
class ProjectPublishCompactButton;

class PublishCoverPane : public QWidget {
    Q_OBJECT
public:
    PublishCoverPane(const EditorReadPort& reads, PublishCoverController& publishCover,
                     WorkspaceController& workspace, ImportController& imports,
                     QWidget* parent = nullptr);

    QPlainTextEdit* promptEditor() const { return m_prompt; }
    QLabel* countLabel() const { return m_count; }
    ProjectPublishCompactButton* addImagesButton() const { return m_addImages; }
    ProjectPublishCompactButton* generateButton() const { return m_generate; }
    CoverMediaPicker* mediaPicker() const { return m_picker; }
    QWidget* attachmentRow() const { return m_attachmentRowHost; }
    QWidget* styleSection() const { return m_styleSection; }
    QLabel* hookLabel() const { return m_hook; }

signals:
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The constructor's parts.
    QHBoxLayout* buildTitleRow(QWidget* page);
    void addSourceRows(QVBoxLayout* column, QWidget* content);
    QVBoxLayout* buildPromptBlock(QWidget* content);
    void addGenerateRows(QVBoxLayout* column, QWidget* content);
    void refresh();
    void rebuildAttachmentRow();
    void rebuildStyleRow();
    void followForm();

    const EditorReadPort& m_reads;
    PublishCoverController& m_publishCover;
    WorkspaceController& m_workspace;
    ImportController& m_imports;
    QStackedLayout* m_stack = nullptr;
    CoverMediaPicker* m_picker = nullptr;
    QLabel* m_count = nullptr;
    ProjectPublishCompactButton* m_addImages = nullptr;
    QWidget* m_attachmentRowHost = nullptr;
    QHBoxLayout* m_attachmentRow = nullptr;
    QWidget* m_styleSection = nullptr;
    QHBoxLayout* m_styleRow = nullptr;
    QPlainTextEdit* m_prompt = nullptr;
    QLabel* m_placeholder = nullptr;
    QLabel* m_hook = nullptr;
    ProjectPublishCompactButton* m_generate = nullptr;

    std::vector<QUrl> m_styles; // listed when the pane is shown
    QStringList m_shownAttachments;
    QStringList m_shownStyles;
    QString m_seenTitle;
    QString m_seenCoverText;
};

} // namespace frambolt
