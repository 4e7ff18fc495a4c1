#pragma once

// The publish panel of the right sidebar: a stack of the cover page (the cover prompt and
// the cover media picker, built by the cover's own factory), the "Generate Post" prompt pane
// and the form, showing the first whose flag is set, in that order.
//
// Thread contract: main thread only.

#include "editor/ui/publish/publish_cover_page.h"

#include <QStackedWidget>

class QPlainTextEdit;
class QAbstractButton;
class QPushButton;

namespace frambolt {

class EditorReadPort;
class ProjectPublishController;
class PublishCoverController;
class WorkspaceController;
class ImportController;
class PublishFormPage;

class ProjectPublishPane : public QStackedWidget {
    Q_OBJECT
public:
    ProjectPublishPane(const EditorReadPort& reads, ProjectPublishController& publish,
                       PublishCoverController& publishCover, WorkspaceController& workspace,
                       ImportController& imports, PublishCoverPageFactory coverPage = {},
                       QWidget* parent = nullptr);

    void refresh();
    PublishFormPage* formPage() const { return m_form; }

private slots:
    void closeCoverPage();

private:
    QWidget* buildMetadataPromptPage();

    const EditorReadPort& m_reads;
    ProjectPublishController& m_publish;
    WorkspaceController& m_workspace;
    PublishFormPage* m_form = nullptr;
    QWidget* m_metadataPrompt = nullptr;
    QWidget* m_cover = nullptr;
    QPlainTextEdit* m_prompt = nullptr;
    QAbstractButton* m_generate = nullptr;
};

} // namespace frambolt
