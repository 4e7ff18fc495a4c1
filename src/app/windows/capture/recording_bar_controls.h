#pragma once

#include "app/windows/capture/recording_bar_rules.h"

#include <QAbstractButton>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QResizeEvent;

namespace frambolt {

// Draws the dot meter of a level into `area` (on its capsule).
void paintLevelMeter(QPainter& painter, const QRectF& area, double level,
                     recording_bar::MeterStyle style);

// Which control of the bar is under the pointer. Entering a control takes the hover; leaving
// clears it only when that control still holds it, so a late leave of one control does not
// clear its neighbour's hover.
class BarHover {
public:
    void enter(const QString& id) { m_hovered = id; }
    void leave(const QString& id)
    {
        if (m_hovered == id)
            m_hovered.reset();
    }
    bool isHovered(const QString& id) const { return m_hovered == id; }
    const std::optional<QString>& hovered() const { return m_hovered; }

private:
    std::optional<QString> m_hovered;
};

// One control of the bar's row, drawn by its kind: the round close button, a mode button with
// its shortcut hint under the label while hovered, a source toggle with its meter, the open
// button, the options gear and, where the desktop has no tray, the application menu's button.
// Hover goes through the bar's shared `BarHover`.
class BarControl : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { close, mode, source, open, options, menu };

    BarControl(Kind kind, QString hoverID, BarHover& hover, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    const QString& hoverID() const { return m_hoverID; }
    bool isHovered() const { return m_hover.isHovered(m_hoverID); }

    void setIconName(const QString& name);
    void setSubtitle(const QString& subtitle); // mode buttons: the shortcut hint
    const QString& subtitle() const { return m_subtitle; }
    // Close button: drawn red while a capture is under way.
    void setActive(bool active);
    // Source toggles: whether the source is on, and its meter (none: no meter).
    void setSourceOn(bool on);
    bool isSourceOn() const { return m_sourceOn; }
    void setMeter(double level, recording_bar::MeterStyle style);
    double meterLevel() const { return m_level; }
    // How many dots the meter has at the control's width.
    int meterDots() const;

    QSize sizeHint() const override;

signals:
    void hoverChanged();
    void meterDotsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    // Where a source toggle that is on draws its meter.
    QRectF meterArea() const;

    Kind m_kind;
    QString m_hoverID;
    BarHover& m_hover;
    QString m_iconName;
    QString m_subtitle;
    bool m_active = false;
    bool m_sourceOn = false;
    double m_level = 0;
    recording_bar::MeterStyle m_style = recording_bar::MeterStyle::monochrome;
    // The meter as last asked to be drawn.
    double m_paintedLevel = 0;
    recording_bar::MeterStyle m_paintedStyle = recording_bar::MeterStyle::monochrome;
    int m_announcedMeterDots = -1;
};

} // namespace frambolt
