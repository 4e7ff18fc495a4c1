#pragma once

// The strip across the top of the editor window: the canvas ratio control on the left; the
// four panel toggles, the export target control, the export button and its options button on
// the right; the project title with the save status and the frames-per-second indicator
// centred over the whole width, kept clear of the controls on either side (a title too long for
// the room between them is elided). The window's own buttons stay the window manager's.
//
// Thread contract: main thread only.

#include <QString>
#include <QWidget>

#include <vector>

class QLabel;

namespace frambolt {

class ChromeButton;
class EditorFPSIndicator;
class FramboltEditorView;

class EditorTopBar : public QWidget {
    Q_OBJECT
public:
    explicit EditorTopBar(FramboltEditorView& editor, QWidget* parent = nullptr);

    ChromeButton* control(const QString& controlID) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's parts.
    QWidget* buildRatioControl();
    QWidget* buildRightGroup();
    void buildCentreGroup();
    void refresh();
    void placeCentreGroup();
    QWidget* segmentedFrame(int width);
    ChromeButton* panelToggle(int panel, const QString& controlID, const QString& tooltip);

    FramboltEditorView& m_editor;
    std::vector<ChromeButton*> m_controls;
    QWidget* m_centre = nullptr;
    QLabel* m_title = nullptr;
    QString m_fullTitle; // the title before it is elided to the room beside the controls
    QLabel* m_saveStatus = nullptr;
    QLabel* m_importProgress = nullptr; // "Importing 37 of 200 files…"
    EditorFPSIndicator* m_fps = nullptr;
    QWidget* m_exportOptions = nullptr;
    QWidget* m_leftGroup = nullptr;
    QWidget* m_rightGroup = nullptr;
};

} // namespace frambolt
