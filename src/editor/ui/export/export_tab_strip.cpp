/*
 * Shows a selection that its owner decides: a click is reported through tabClicked(), and the
 * highlight moves only when the owner answers with setSelectedIndex(). The tabs are created once
 * in the constructor, their order giving the index, and placeTabs() sets their geometry on each
 * resize in place of a layout. The strip paints the box and separators, and the tabs paint over
 * them.
 */
#include "editor/ui/export/export_tab_strip.h"

#include "editor/ui/editor_palette.h"
#include "editor/ui/export/export_box_painting.h"
#include "core/main_thread_check.h"

#include <QPainter>
#include <QPainterPath>

namespace frambolt {

namespace {

namespace palette = editor_palette;

constexpr int kStripHeight = 32;
constexpr int kInset = 3;
constexpr double kSmallestTextScale = 0.72;

// One tab: its title on one line, shrunk (to 72 % at least) when the tab is too narrow.
class ExportTab : public QAbstractButton {
public:
    ExportTab(const QString& title, QWidget* parent) : QAbstractButton(parent)
    {
        setText(title);
        setAccessibleName(title);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        if (selected || underMouse())
            paintExportBox(p, rect(), 6, palette::white(selected ? 0.2 : 0.06));
        QFont f = font();
        f.setPointSizeF(11 * 0.75);
        f.setWeight(QFont::DemiBold);
        const double room = width() - 8;
        const double natural = QFontMetricsF(f).horizontalAdvance(text());
        // With 60 of room, text 75 wide is scaled by 0.8 and fits; text 100 wide would need 0.6,
        // gets 0.72 and is elided below. The second test avoids a division by zero for an empty
        // title in a tab narrower than 8.
        if (natural > room && natural > 0)
            f.setPointSizeF(f.pointSizeF() * std::max(room / natural, kSmallestTextScale));
        p.setFont(f);
        p.setPen(palette::white(selected ? 0.96 : 0.62));
        const QString shown =
            QFontMetricsF(f).elidedText(text(), Qt::ElideRight, std::max(room, 0.0));
        p.drawText(rect(), Qt::AlignCenter, shown);
        if (hasFocus()) {
            p.setPen(QPen(palette::indigo(0.9), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        }
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

} // namespace

ExportTabStrip::ExportTabStrip(const QStringList& titles, QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kStripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (int i = 0; i < titles.size(); ++i) {
        auto* tab = new ExportTab(titles[i], this);
        // A checkable button has already toggled itself when clicked() arrives, so a click on the
        // selected tab would clear it. The lambda puts the state back first, so slots of
        // tabClicked() find the strip unchanged.
        connect(tab, &QAbstractButton::clicked, this, [this, i] {
            // The strip shows the binding, not its own clicks: the owner sets the index.
            m_tabs[std::size_t(i)]->setChecked(i == m_selected);
            emit tabClicked(i);
        });
        m_tabs.push_back(tab);
    }
}

// Does not emit tabClicked(), so a handler of that signal can call it. An index without a tab,
// such as the initial -1, leaves the whole strip unchecked.
void ExportTabStrip::setSelectedIndex(int index)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_selected = index;
    for (int i = 0; i < count(); ++i)
        m_tabs[std::size_t(i)]->setChecked(i == index);
    update();
}

QSize ExportTabStrip::sizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {60 * std::max(count(), 1), kStripHeight};
}

void ExportTabStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeTabs();
}

void ExportTabStrip::placeTabs()
{
    const int n = count();
    if (n == 0)
        return;
    const double inner = width() - 2 * kInset;
    for (int i = 0; i < n; ++i) {
        // Edges are rounded, not widths, so neighbours meet without gaps and the last tab ends
        // exactly at the inset. A strip 106 wide with three tabs has edges at 3, 36, 70 and 103,
        // giving widths of 33, 34 and 33.
        const int left = kInset + int(std::lround(inner * i / n));
        const int right = kInset + int(std::lround(inner * (i + 1) / n));
        m_tabs[std::size_t(i)]->setGeometry(left, kInset, right - left, kStripHeight - 2 * kInset);
    }
}

void ExportTabStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintExportBox(p, rect(), 8, palette::black(0.22));
    // Separators 1 × 18 between neighbours, none after the last tab.
    p.setPen(Qt::NoPen);
    p.setBrush(palette::white(0.12));
    for (int i = 0; i + 1 < count(); ++i) {
        // QRect::right() is the last pixel inside the tab, so adding 0.5 centres the line on the
        // shared edge: a tab from 3 to 36 gives 35.5 … 36.5.
        const QRect tab = m_tabs[std::size_t(i)]->geometry();
        p.drawRect(QRectF(tab.right() + 0.5, (height() - 18) / 2.0, 1, 18));
    }
}

} // namespace frambolt
