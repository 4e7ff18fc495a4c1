#pragma once

// The card of the project's newest share links in the export panel: a header with a spinner
// while a share upload runs, the latest share status (red for an error), and one row per
// link (the three newest) with its title, an Active or Expired badge, when it was shared and
// when it expires. Clicking a row closes the panel and opens the link in the browser; only
// web links are opened. The card reads the editor's share state each time it is refreshed.
//
// Thread contract: main thread only.

#include <QAbstractButton>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace frambolt {

class ExportTextLabel;
class EditorReadPort;
class ExportController;

class ExportShareHistoryCard : public QWidget {
    Q_OBJECT
public:
    ExportShareHistoryCard(const EditorReadPort& reads, ExportController& exports,
                           QWidget* parent = nullptr);

    // Reads the share state again (rows, status, spinner, active or expired).
    void refresh();

    // The rows shown now, newest first.
    QList<QAbstractButton*> rows() const;
    bool isSpinnerShown() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const EditorReadPort& m_reads;
    ExportController& m_exports;
    QWidget* m_spinner = nullptr;
    QLabel* m_status = nullptr;
    ExportTextLabel* m_empty = nullptr;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowLayout = nullptr;
};

} // namespace frambolt
