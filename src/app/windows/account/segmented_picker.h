#pragma once

// A segmented picker of the account windows: a row of exclusive buttons in one rounded dark
// track, the chosen one lit. Titles can change (counts in them); choosing a segment reports
// its index. Main thread only.

#include <QWidget>

class QButtonGroup;
class QHBoxLayout;

namespace frambolt {

class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedPicker(const QStringList& titles, QWidget* parent = nullptr);

    void setTitles(const QStringList& titles);
    QStringList titles() const;
    // Lights the segment without reporting it.
    void setCurrentIndex(int index);
    int currentIndex() const;

signals:
    // A segment was chosen by the user.
    void chosen(int index);

private:
    QButtonGroup* m_group;
};

} // namespace frambolt
