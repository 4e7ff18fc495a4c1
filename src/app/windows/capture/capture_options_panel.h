#pragma once

#include <QFrame>

#include <functional>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;

namespace frambolt {

class AppPreferences;
class CursorImageChoice;
struct CapturePreferences;

// The recording bar's capture options popover: ratio; image format and quality; video
// format, frame rate, resolution and quality; cursor style, size and custom image; five
// switches; "Open Full Settings" (Ctrl+,). Every control writes the model's preferences at
// once and shows the model's values, also those changed elsewhere. A stored compact quality
// shows as "Balanced". A popup window: a click outside closes it. On a screen too short for it
// the cards scroll between the heading and the footer, so the popover stays on the screen.
//
// Thread contract: main thread only.
class CaptureOptionsPanel : public QFrame {
    Q_OBJECT
public:
    // `openFullSettings` runs after the popover closed for "Open Full Settings";
    // `hasCloudProject` tells whether the automatic captions and clean-up can run.
    CaptureOptionsPanel(AppPreferences& preferences, CursorImageChoice& cursorImage,
                        bool hasCloudProject, std::function<void()> openFullSettings,
                        QWidget* parent = nullptr);

    // Shows the popover above `anchor`, its right edge on the anchor's.
    void popUp(QWidget* anchor);
    // Places the popover with its bottom-right corner 8 above `corner` (in global coordinates)
    // inside `area`: as tall as its cards within the room above the corner, or within all of
    // `area` where that room is too short, and the cards scroll when they are taller.
    void placeAbove(QPoint corner, const QRect& area);
    void refresh();

    // The segment of row `row` ("Ratio", "Image Quality", "Video Quality", "Cursor Style" …)
    // titled `title`; null when absent.
    QAbstractButton* segment(const QString& row, const QString& title) const;
    // The selected segment's title of a row.
    QString selectedSegment(const QString& row) const;
    QSlider& cursorSizeSlider() const { return *m_cursorSize; }
    QCheckBox* switchNamed(const QString& text) const;
    QPushButton& openFullSettingsButton() const { return *m_openSettingsButton; }
    QScrollArea& cardsArea() const { return *m_cardsArea; }

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row;
    // The popover's cards, top to bottom, and the footer with "Open Full Settings".
    QWidget* ratioCard();
    QWidget* imageCard();
    QWidget* videoCard();
    QWidget* cursorCard();
    QWidget* switchesCard();
    QBoxLayout* footer();
    QWidget* card(const QString& heading, const std::vector<QWidget*>& rows);
    template <typename T>
    QWidget* optionRow(const QString& key, const QString& title,
                       const std::vector<std::pair<T, QString>>& choices,
                       std::function<T()> current, std::function<void(T)> assign);
    // An option row of one preference field; `shown` maps a stored value to the segment that
    // shows it (null: the value itself).
    template <typename T>
    QWidget* preferenceRow(const QString& key, const QString& title,
                           const std::vector<std::pair<T, QString>>& choices,
                           T CapturePreferences::*field, T (*shown)(T) = nullptr);
    QWidget* cursorSizeRow();
    QWidget* customImageBlock();
    QScrollArea* cardsArea(const std::vector<QWidget*>& cards);
    // The cards' area as tall as its cards, up to a popover `maxHeight` high.
    void fitHeight(int maxHeight);

    AppPreferences& m_preferences;
    CursorImageChoice& m_cursorImage;
    std::function<void()> m_openFullSettings;
    bool m_hasCloudProject = false;
    std::vector<std::function<void()>> m_refreshers;
    std::vector<std::pair<QString, std::vector<QAbstractButton*>>> m_rows;
    QSlider* m_cursorSize = nullptr;
    QLabel* m_cursorSizeText = nullptr;
    QWidget* m_customBlock = nullptr;
    QPushButton* m_chooseImage = nullptr;
    QPushButton* m_clearImage = nullptr;
    QLabel* m_imageName = nullptr;
    std::vector<QCheckBox*> m_switches;
    QPushButton* m_openSettingsButton = nullptr;
    QScrollArea* m_cardsArea = nullptr;
    QWidget* m_heading = nullptr;
    int m_maxHeight = 0; // 0: no limit
    bool m_updating = false;
};

} // namespace frambolt
