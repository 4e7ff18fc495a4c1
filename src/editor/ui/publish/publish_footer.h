#pragma once

// The publish form's sticky footer: the share, YouTube and X buttons with their busy labels,
// and the dates of the latest share (with "Copy"), upload and post.
//
// Thread contract: main thread only.

#include <QWidget>

class QLabel;
class QPushButton;

namespace frambolt {

class EditorReadPort;
class ProjectPublishController;
class WorkspaceController;

class PublishFooter : public QWidget {
    Q_OBJECT
public:
    PublishFooter(const EditorReadPort& reads, ProjectPublishController& publish,
                  WorkspaceController& workspace, QWidget* parent = nullptr);

    void refresh();

signals:
    // A submit button or "Copy" was pressed and its action has run: its answer is in the
    // panel's status.
    void actionAnswered();

private:
    const EditorReadPort& m_reads;
    ProjectPublishController& m_publish;
    QPushButton* m_share = nullptr;
    QPushButton* m_youtube = nullptr;
    QPushButton* m_x = nullptr;
    QWidget* m_shareLine = nullptr;
    QLabel* m_shareDate = nullptr;
    QPushButton* m_copy = nullptr;
    QLabel* m_youtubeDate = nullptr;
    QLabel* m_xDate = nullptr;
};

} // namespace frambolt
