#pragma once

// The export panel under the top bar's export control: the export target, the options of
// the target (image: format, pixel density, quality; video: format, frame rate, resolution,
// then quality and sound), the destination folder, the live estimates, for video "Export
// Audio Only", then Close and the primary button, and last, for video, the share links with
// their notes, which grow and shrink below the buttons without moving them. Every choice is
// written to the stored settings at once; the panel keeps nothing of its own beyond hover.
// It is a Qt::Popup window of its owner, 360 wide, as tall as its content.
//
// Thread contract: main thread only.

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QPushButton;
class QVariantAnimation;

namespace frambolt {

class ExportShareHistoryCard;
class ExportTabStrip;
class ExportTextLabel;
class EditorReadPort;
class ExportController;
class WorkspaceController;

class ExportOptionsPanel : public QWidget {
    Q_OBJECT
public:
    ExportOptionsPanel(const EditorReadPort& reads, ExportController& exports,
                       WorkspaceController& workspace, QWidget* parent = nullptr);

    // Reads the editor again while shown: selections, cards of the target, folder, estimates,
    // buttons.
    void refresh();

    // The folder chooser: the platform's dialog unless told otherwise (tests drive Qt's own).
    void setUsesNativeFolderDialog(bool native) { m_nativeFolderDialog = native; }
    void chooseExportDirectory();
    void revealExportDirectory();

    // The segmented strip of the row labelled `title` in the visible cards, if any.
    ExportTabStrip* tabRow(const QString& title) const;
    QPushButton* button(const QString& text) const;
    ExportShareHistoryCard* shareHistoryCard() const { return m_shareCard; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct TabRow {
        QString title;
        QWidget* card = nullptr;
        ExportTabStrip* strip = nullptr;
        std::function<int()> selectedIndex;
    };
    template <class E>
    void addTabRow(QWidget* card, const QString& title, std::function<QString(E)> titleFor,
                   std::function<E()> read, std::function<void(E)> write);
    QWidget* addCard();
    // The constructor's cards.
    void addSettingCards();
    void addDestinationCard();
    void addEstimatesCard();
    void fitToContent();

    const EditorReadPort& m_reads;
    ExportController& m_exports;
    WorkspaceController& m_workspace;
    bool m_nativeFolderDialog = true;
    std::vector<TabRow> m_rows;
    QWidget* m_imageCard = nullptr;
    QWidget* m_videoCard = nullptr;
    QWidget* m_videoQualityCard = nullptr;
    ExportTextLabel* m_folderName = nullptr;
    ExportTextLabel* m_folderPath = nullptr;
    QPushButton* m_chooseFolder = nullptr;
    QPushButton* m_reveal = nullptr;
    ExportTextLabel* m_size = nullptr;
    ExportTextLabel* m_time = nullptr;
    ExportTextLabel* m_summary = nullptr;
    ExportShareHistoryCard* m_shareCard = nullptr;
    QPushButton* m_audioOnly = nullptr;
    QVariantAnimation* m_audioOnlyHover = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_primary = nullptr;
};

} // namespace frambolt
