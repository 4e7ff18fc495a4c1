#pragma once

#include "capture/capture_device.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace frambolt {

// A vertical list of capture sources with the choice of no source on top. Exactly one row is
// marked: the option whose identifier equals the selected one exactly (letter case counts),
// else the none row. A press calls `onSelect` with the row's option, none for the first row;
// the list shows what the caller sets afterwards. Until the options are set the list shows
// only the none row; an empty list of options shows "No devices found" below it.
//
// Thread contract: main thread only.
class SourceSelectionListControl : public QWidget {
    Q_OBJECT
public:
    using OnSelect = std::function<void(const std::optional<MediaSourceOption>&)>;

    SourceSelectionListControl(QString noneTitle, int width, OnSelect onSelect,
                               QWidget* parent = nullptr);

    // The identifier that marks a row: `selectedID` when an option has exactly it.
    static std::optional<QString> resolvedSelectedID(const std::optional<QString>& selectedID,
                                                     const std::vector<MediaSourceOption>& options);

    void setOptions(std::vector<MediaSourceOption> options);
    void setSelectedID(std::optional<QString> selectedID);
    bool hasOptions() const { return m_loaded; }
    // The rows' titles in order and the marked row's index (0 = none row).
    QStringList rowTitles() const;
    int markedRow() const;
    QPushButton* row(int index) const;
    bool showsNotice() const;

private:
    void rebuild();
    void mark();

    QString m_noneTitle;
    int m_width;
    OnSelect m_onSelect;
    std::vector<MediaSourceOption> m_options;
    std::optional<QString> m_selectedID;
    bool m_loaded = false;
    QVBoxLayout* m_layout = nullptr;
    std::vector<QPushButton*> m_rows;
    QLabel* m_notice = nullptr;
};

} // namespace frambolt
