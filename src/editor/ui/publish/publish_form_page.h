#pragma once

// The publish form: top card, cover card (cover picture, "Generate Cover", cover hook),
// metadata card (title with "Generate", description, keywords), X card, the read-only
// chapters, and the sticky footer below the scrolling part. Typing edits the editor's
// publish form; the values follow it when a run or a load changes them.
//
// Thread contract: main thread only.

#include "project/project_publish_state.h"

#include <QWidget>

#include <optional>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace frambolt {

class EditorReadPort;
class ProjectPublishController;
class PublishCoverController;
class WorkspaceController;
class PublishCoverSurface;
class PublishFooter;
class PublishTopCard;

class PublishFormPage : public QWidget {
    Q_OBJECT
public:
    PublishFormPage(const EditorReadPort& reads, ProjectPublishController& publish,
                    PublishCoverController& publishCover, WorkspaceController& workspace,
                    QWidget* parent = nullptr);

    void refresh();

private:
    // The constructor's parts: the cards of the form, each added to `content`, and the fields'
    // connections.
    QFrame* buildCoverCard(PublishCoverController& publishCover, QWidget* content);
    QFrame* buildMetadataCard(QWidget* content);
    QFrame* buildXCard(QWidget* content);
    QFrame* buildChaptersCard(QWidget* content);
    void connectFields(ProjectPublishController& publish, WorkspaceController& workspace);
    void refreshChapters();
    void refreshHeaderButtons();

    const EditorReadPort& m_reads;
    ProjectPublishController& m_publish;
    PublishCoverController& m_publishCover;
    PublishTopCard* m_topCard = nullptr;
    PublishCoverSurface* m_cover = nullptr;
    QWidget* m_coverButtons = nullptr;
    QPushButton* m_coverGenerate = nullptr;
    QPushButton* m_metadataGenerate = nullptr;
    QLineEdit* m_coverHook = nullptr;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLineEdit* m_keywords = nullptr;
    QPlainTextEdit* m_xPost = nullptr;
    QWidget* m_chaptersCard = nullptr;
    QVBoxLayout* m_chapterRows = nullptr;
    PublishFooter* m_footer = nullptr;
    bool m_hoveringCover = false;
    bool m_hoveringTitle = false;
    std::optional<std::vector<ZelProjectPublishChapter>> m_shownChapters;
};

} // namespace frambolt
