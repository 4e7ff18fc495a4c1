#pragma once

// The versions panel of the right sidebar: the header with "Reveal" and "Save version", the
// card of the current project, the status line, the versions grouped by canvas ratio behind
// tabs (each row with its picture, date, age, size and summary), and during a review the
// footer with "Current" and "Restore Loaded". It only shows the editor's version state and
// calls its commands; it is rebuilt whenever the editor's state changes.
//
// Thread contract: main thread only.

#include <QWidget>

class QLabel;
class QLayout;
class QScrollArea;
class QVBoxLayout;

namespace frambolt {

class EditorReadPort;
class VersionsController;

class VersionsPanel : public QWidget {
    Q_OBJECT
public:
    VersionsPanel(const EditorReadPort& reads, VersionsController& versions,
                  QWidget* parent = nullptr);

    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The panel's parts, top to bottom: the title with Reveal and Save version; the scrolling
    // body (the current card, the status line, the versions); the footer during a review.
    QLayout* buildHeader();
    QWidget* buildBody();
    QWidget* buildCurrentCard();
    QWidget* buildReviewFooter();
    void rebuildVersionList();
    void buildVersionList();

    const EditorReadPort& m_reads;
    VersionsController& m_versions;
    QLabel* m_cardTitle = nullptr;
    QLabel* m_cardStatus = nullptr;
    QLabel* m_cardSummary = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_damagedNotice = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QWidget* m_footer = nullptr;
    QLabel* m_footerText = nullptr;
};

} // namespace frambolt
