/*
 * Supplies the window's style sheet and the factories for its switches and buttons. The sheet
 * finds widgets by object name and by dynamic properties such as "role" and "selected", so those
 * strings must match the ones set where the widgets are made. The switch is the exception: it
 * paints itself and takes its colours from code. The factories return widgets without a parent,
 * which the caller has to place in a layout or give an owner.
 */
#include "app/windows/settings/settings_style.h"

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>

namespace frambolt::settings_style {

QString styleSheet()
{
    // Boolean properties are matched by their text, so a property set to true meets
    // `[selected="true"]`. Rules with an object name outrank the plain `QPushButton` rule, which
    // is how the option tabs lose its border and fill and let the background painted by their row
    // show through. A misspelt name or role raises no error; the widget just falls back to the
    // general rules.
    return QStringLiteral(R"(
QWidget { color: #ffffff; }
QScrollArea#frambolt_settings_scroll, QWidget#frambolt_settings_content { background: transparent; }
QScrollArea#frambolt_settings_scroll > QWidget > QWidget { background: transparent; }
QWidget#frambolt_settings_divider { background: rgba(255, 255, 255, 20); }
QLabel[role="rowTitle"] { font-size: 14.5px; font-weight: 600; color: #ffffff; }
QLabel[role="rowDescription"] { font-size: 12.5px; color: rgba(255, 255, 255, 143); }
QLabel[role="hint"] { font-size: 11.5px; font-weight: 500; color: rgba(255, 255, 255, 143); }
QLabel[role="conflict"] { font-size: 12px; font-weight: 500; color: rgba(255, 69, 58, 230); }
QLabel[role="fileName"] { font-size: 11.5px; font-weight: 500; color: rgba(255, 255, 255, 184); }
QLabel[role="sliderEnd"] { font-size: 11.5px; font-weight: 500; color: rgba(255, 255, 255, 128); }
QLabel[role="sliderValue"] { font-family: monospace; font-size: 12.5px; font-weight: 600;
                             color: rgba(255, 255, 255, 224); }
QLabel#frambolt_shortcut_field { font-family: monospace; font-size: 12.5px; font-weight: 600;
    background: rgba(255, 255, 255, 20); border-radius: 9px; padding: 7px 10px; }
QPushButton { background: rgba(255, 255, 255, 26); border: 1px solid rgba(255, 255, 255, 36);
              border-radius: 6px; padding: 4px 10px; color: #ffffff; }
QPushButton:hover { background: rgba(255, 255, 255, 40); }
QPushButton:disabled { color: rgba(255, 255, 255, 90); }
QPushButton#frambolt_record_keys { background: #5856d6; border: none; font-weight: 600; }
QPushButton#frambolt_record_keys[recording="true"] { background: #ff9f0a; }
QPushButton[role="large"] { font-size: 13.5px; font-weight: 600; padding: 10px; border-radius: 8px; }
QPushButton[role="large"][destructive="true"] { color: #ff6961; }
QPushButton#frambolt_option_tab { background: transparent; border: none; border-radius: 7px;
    margin: 2px; padding: 5px 2px; font-size: 10.5px; font-weight: 600;
    color: rgba(255, 255, 255, 184); }
QPushButton#frambolt_option_tab[selected="true"] { background: rgba(255, 255, 255, 46);
    color: rgba(255, 255, 255, 242); }
QFrame#frambolt_option_separator { background: rgba(255, 255, 255, 31); border: none; }
QPushButton#frambolt_source_row { text-align: left; padding: 9px 12px; border: none; border-radius: 10px;
    background: rgba(255, 255, 255, 15); font-size: 12.5px; font-weight: 500;
    color: rgba(255, 255, 255, 199); }
QPushButton#frambolt_source_row[selected="true"] { background: rgba(88, 86, 214, 66);
    font-weight: 600; color: #ffffff; }
QLabel#frambolt_source_notice { font-size: 11.5px; font-weight: 500; color: rgba(255, 255, 255, 102);
    background: rgba(255, 255, 255, 10); border-radius: 10px; padding: 8px 12px; }
QComboBox { background: rgba(255, 255, 255, 26); border: 1px solid rgba(255, 255, 255, 36);
            border-radius: 6px; padding: 4px 8px; color: #ffffff; }
QComboBox QAbstractItemView { background: #2a2b31; color: #ffffff; }
QSlider::groove:horizontal { height: 4px; background: rgba(255, 255, 255, 46); border-radius: 2px; }
QSlider::sub-page:horizontal { background: #5856d6; border-radius: 2px; }
QSlider::handle:horizontal { background: #ffffff; width: 14px; margin: -5px 0; border-radius: 7px; }
QScrollBar:vertical { background: transparent; width: 8px; }
QScrollBar::handle:vertical { background: rgba(255, 255, 255, 60); border-radius: 4px; min-height: 24px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
)");
}

namespace {

// A pill with a round knob: indigo and knob on the right when on.
class SwitchBox final : public QCheckBox {
public:
    QSize sizeHint() const override { return {40, 24}; }
    // Equal to the size hint, so a layout that respects minimum hints does not squeeze the pill.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // A checkbox normally reacts only over its indicator and label as the style places them; here
    // the whole drawn pill must take the click.
    bool hitButton(const QPoint& point) const override { return rect().contains(point); }
    // Does not call the base class, so neither the style's indicator nor a label is drawn.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 1 px inset leaves room for smoothed edges: a 40 x 24 switch gets a pill from (1, 1)
        // to (39, 23).
        const QRectF pill = QRectF(rect()).adjusted(1, 1, -1, -1);
        QColor track = isChecked() ? QColor(0x58, 0x56, 0xd6) : QColor(255, 255, 255, 46);
        // Halves whichever track colour was chosen: alpha 255 becomes 127 when on, 46 becomes 23
        // when off.
        if (!isEnabled())
            track.setAlpha(track.alpha() / 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(track);
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        // The knob keeps 2 px from the pill's edge. With a pill 22 high it is 18 wide, at x = 39 -
        // 2 - 18 = 19 when on and x = 1 + 2 = 3 when off.
        const double knob = pill.height() - 4;
        const double x = isChecked() ? pill.right() - 2 - knob : pill.left() + 2;
        painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor(255, 255, 255, 140));
        painter.drawEllipse(QRectF(x, pill.top() + 2, knob, knob));
    }
};

} // namespace

QCheckBox* settingSwitch(const QString& name)
{
    auto* box = new SwitchBox;
    box->setFixedSize(40, 24);
    // The switch shows no text, so this name is what assistive tools have to announce it by.
    box->setAccessibleName(name);
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

QPushButton* smallButton(const QString& title)
{
    // Sets no role, so the button takes the sheet's general `QPushButton` look.
    auto* button = new QPushButton(title);
    button->setAccessibleName(title);
    return button;
}

QPushButton* largeButton(const QString& title, bool destructive)
{
    auto* button = new QPushButton(title);
    button->setAccessibleName(title);
    // Both properties are set before the button is first shown, so the sheet's rules match without
    // a repolish. Changing either on a visible button would need one.
    button->setProperty("role", "large");
    button->setProperty("destructive", destructive);
    return button;
}

} // namespace frambolt::settings_style
