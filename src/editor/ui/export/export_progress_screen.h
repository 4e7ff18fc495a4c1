#pragma once

// The full-window progress screen of a running export, shown in place of the whole editor
// while the editor holds a progress snapshot: one card over a dark backdrop with the title,
// file name and percentage, the progress bar with the phase and the frame counter, the
// expected completion, elapsed time and expected size, and a grid of the export's settings.
// It is read-only, rebuilt for every snapshot change and once a second, and its sections
// fade and rise into place one after the other when a new export begins.
//
// Thread contract: main thread only.

#include "export/progress/export_progress_snapshot.h"

#include <QUuid>
#include <QWidget>

#include <vector>

class QGridLayout;
class QPropertyAnimation;
class QTimer;

namespace frambolt {

class ExportTextLabel;
class EditorReadPort;
class ExportController;

// The card's width in a window `windowWidth` wide: the window less 56, within 320 … 540.
int exportProgressCardWidth(int windowWidth);

class ExportProgressScreen : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double entranceTime READ entranceTime WRITE setEntranceTime)
public:
    ExportProgressScreen(const EditorReadPort& reads, ExportController& exports,
                         QWidget* parent = nullptr);

    QWidget* card() const { return m_card; }
    // The settings grid's cells in order, and their row and column.
    std::vector<QWidget*> settingCells() const { return m_cells; }
    QPoint cellPosition(int index) const;
    // Seconds since the entrance began (its end when none runs).
    double entranceTime() const { return m_entranceTime; }
    void setEntranceTime(double seconds);
    // How far entrance step `step` is in: 0 hidden … 1 in place.
    double entranceOpacity(int step) const;
    bool isEntranceRunning() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The card's first three sections: the title, file name and percentage; the bar with the
    // phase, its detail and the activity; the completion, elapsed and size statistics.
    QWidget* buildHeader();
    QWidget* buildProgress();
    QWidget* buildStatistics();
    void followEditor();
    void refreshTexts();
    void rebuildGrid(const std::vector<EditorExportProgressSetting>& settings);
    void placeCard();
    void applyEntrance();
    void setTimerRunning();

    struct Section {
        int step = 0;
        QWidget* wrapper = nullptr;
        QWidget* content = nullptr;
    };
    QWidget* entranceSection(QWidget* content, int step);

    const EditorReadPort& m_reads;
    ExportController& m_exports;
    QTimer* m_tick = nullptr;
    QPropertyAnimation* m_entrance = nullptr;
    double m_entranceTime = 0;
    bool m_elementsVisible = false;
    QUuid m_shownSnapshotID;
    std::vector<EditorExportProgressSetting> m_gridSettings;

    QWidget* m_card = nullptr;
    QWidget* m_body = nullptr;
    std::vector<Section> m_sections;
    ExportTextLabel* m_title = nullptr;
    ExportTextLabel* m_fileName = nullptr;
    ExportTextLabel* m_percent = nullptr;
    QWidget* m_bar = nullptr;
    ExportTextLabel* m_phase = nullptr;
    ExportTextLabel* m_detail = nullptr;
    ExportTextLabel* m_activity = nullptr;
    ExportTextLabel* m_completion = nullptr;
    ExportTextLabel* m_remaining = nullptr;
    ExportTextLabel* m_elapsed = nullptr;
    ExportTextLabel* m_elapsedSubtitle = nullptr;
    ExportTextLabel* m_size = nullptr;
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    std::vector<QWidget*> m_cells;
};

} // namespace frambolt
