#pragma once

// The head of the publish form: the cover progress block while a cover is generated (title,
// a clock and a bar refreshed once a second), else the visible status line, else nothing.
//
// Thread contract: main thread only.

#include <QFrame>

class QLabel;
class QProgressBar;
class QTimer;

namespace frambolt {

class ProjectPublishController;
class PublishCoverController;

class PublishTopCard : public QFrame {
    Q_OBJECT
public:
    PublishTopCard(ProjectPublishController& publish, PublishCoverController& publishCover,
                   QWidget* parent = nullptr);

    void refresh();

    // Expected length of a cover generation, in seconds.
    static constexpr double kCoverExpectedSeconds = 120;

private:
    void tick();

    ProjectPublishController& m_publish;
    PublishCoverController& m_publishCover;
    QLabel* m_status = nullptr;
    QWidget* m_progress = nullptr;
    QLabel* m_clock = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_waiting = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace frambolt
