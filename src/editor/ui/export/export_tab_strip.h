#pragma once

// The segmented strip of one export option row: one tab per option, all of equal width, thin
// separators between neighbours, the selected tab on a highlighted rounded background. Each
// tab is a button of its own whose accessible name is its title, so the row can be driven
// by keyboard and accessibility tools. A click reports the tab's index (also for the
// selected one); the strip shows whatever index it is told.
//
// Thread contract: main thread only.

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace frambolt {

class ExportTabStrip : public QWidget {
    Q_OBJECT
public:
    ExportTabStrip(const QStringList& titles, QWidget* parent = nullptr);

    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    QAbstractButton* tab(int index) const { return m_tabs.at(std::size_t(index)); }
    int count() const { return int(m_tabs.size()); }

    QSize sizeHint() const override;

signals:
    void tabClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTabs();

    std::vector<QAbstractButton*> m_tabs;
    int m_selected = -1;
};

} // namespace frambolt
