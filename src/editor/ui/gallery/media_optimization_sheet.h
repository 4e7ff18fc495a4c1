#pragma once

// The optimisation sheet of one library file: destination, quality, resolution, frame rate
// and format as its kind allows, the source's size beside an estimate of the result, why a
// run may not start, and the run's outcome. It reads the gallery's optimisation model (the
// options and the run) and the file's facts from the preview controller (read on a worker),
// and rebuilds its rows whenever either changes.
//
// Thread contract: main thread only.

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace frambolt {

class CodeModeActionButton;
class EditorReadPort;
class MediaGalleryPreviewController;
class ImportController;
class WorkspaceController;

class MediaOptimizationSheet : public QWidget {
    Q_OBJECT
public:
    MediaOptimizationSheet(const EditorReadPort& reads,
                           MediaGalleryPreviewController& mediaGalleryPreview,
                           ImportController& imports, WorkspaceController& workspace,
                           QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // --- for tests ---
    // Clicks the segment titled `option` of the row titled `row`; false when absent.
    bool chooseOption(const QString& row, const QString& option);
    // The row titles shown, in order, and the selected option of a row ("" for none).
    QStringList rowTitles() const;
    QString selectedOption(const QString& row) const;
    QString estimateText() const;
    QString validationText() const;
    QString footerText() const;
    bool footerIsError() const;
    CodeModeActionButton* optimizeButton() const { return m_optimize; }
    CodeModeActionButton* cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override; // absorbed

private:
    void rebuild();

    MediaGalleryPreviewController& m_mediaGalleryPreview;
    ImportController& m_imports;
    WorkspaceController& m_workspace;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_tile = nullptr;
    QWidget* m_closeButton = nullptr;
    QWidget* m_card = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    QLabel* m_footer = nullptr;
    CodeModeActionButton* m_cancel = nullptr;
    CodeModeActionButton* m_optimize = nullptr;
    bool m_footerIsError = false;
};

} // namespace frambolt
