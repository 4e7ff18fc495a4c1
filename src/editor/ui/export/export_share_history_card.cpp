/*
 * Shows the share state held by the export controller and the publish form. refresh() reads both,
 * sets the spinner and the status line, then replaces the rows. What a row says is fixed when it
 * is built, so a link that expires meanwhile changes only at the next refresh(). A click leads
 * back the other way: the row's clicked signal hands a copy of its URL to the controller.
 */
#include "editor/ui/export/export_share_history_card.h"

#include "editor/editor_read_port.h"
#include "editor/model/export/export_share_history.h"
#include "editor/export/export_controller.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/export/export_box_painting.h"
#include "editor/ui/export/export_text_label.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace frambolt {

namespace {

namespace palette = editor_palette;

// Badge colours for an active and an expired link. Their own alpha counts for the text only, since
// ShareBadge replaces it for the fill.
const QColor kActive = palette::rgb(0.3, 0.82, 0.45, 0.95);
const QColor kExpired = palette::rgb(1.0, 0.62, 0.2, 0.9);

// The smallest turning indicator: an arc that goes round once a second.
class ShareSpinner : public QWidget {
public:
    explicit ShareSpinner(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("shareUploadSpinner"));
        setAccessibleName(QStringLiteral("Uploading"));
        setFixedSize(12, 12);
        m_turn.setStartValue(0.0);
        m_turn.setEndValue(360.0);
        m_turn.setDuration(1000);
        m_turn.setLoopCount(-1);
        connect(&m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    // Running only while shown means refresh() steers the animation through setVisible() alone,
    // and a hidden spinner asks for no repaints.
    void showEvent(QShowEvent*) override { m_turn.start(); }
    void hideEvent(QHideEvent*) override { m_turn.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        p.setPen(QPen(palette::white(0.16), 1.6));
        p.drawEllipse(r);
        p.setPen(QPen(palette::white(0.8), 1.6, Qt::SolidLine, Qt::RoundCap));
        // drawArc() counts in sixteenths of a degree, anticlockwise from three o'clock, so the
        // minus sign makes the arc turn clockwise. At 90° the start is -1440, six o'clock, and the
        // 100° arc trails behind it.
        const int start = int(-m_turn.currentValue().toDouble() * 16);
        p.drawArc(r, start, 100 * 16);
    }

private:
    QVariantAnimation m_turn;
};

// The chain-link and up-right arrow marks of a row, drawn in place.
void drawLinkMark(QPainter& p, const QRectF& box, const QColor& colour)
{
    p.save();
    p.translate(box.center());
    p.rotate(-45);
    p.setPen(QPen(colour, 1.6));
    p.setBrush(Qt::NoBrush);
    // In the turned frame both links lie on the x axis and overlap slightly at the centre. For the
    // 16 × 12 box of a row w is 8, so they span -7.6 … 0.4 and -0.4 … 7.6.
    const double w = box.width() * 0.5, h = box.height() * 0.34;
    p.drawRoundedRect(QRectF(-w * 0.95, -h / 2, w, h), h / 2, h / 2);
    p.drawRoundedRect(QRectF(-w * 0.05, -h / 2, w, h), h / 2, h / 2);
    p.restore();
}

void drawArrowUpRight(QPainter& p, const QRectF& box, const QColor& colour)
{
    p.save();
    p.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(box.bottomLeft(), box.topRight());
    p.drawPolyline(QPolygonF{{box.left() + box.width() * 0.35, box.top()},
                             box.topRight(),
                             {box.right(), box.top() + box.height() * 0.65}});
    p.restore();
}

// A pill of text on a tint of its own colour at 12 %.
class ShareBadge : public QWidget {
public:
    ShareBadge(bool active, QWidget* parent)
        : QWidget(parent), m_text(active ? QStringLiteral("Active") : QStringLiteral("Expired")),
          m_colour(active ? kActive : kExpired)
    {
        setObjectName(QStringLiteral("shareBadge"));
        setAccessibleName(m_text);
        setFont(exportDesignFont(9.5, QFont::DemiBold));
        // The font has to be set before this, because the fixed size is measured from it: 7 of
        // room at each side of the text and 3 above and below.
        const QFontMetricsF metrics(font());
        setFixedSize(int(std::ceil(metrics.horizontalAdvance(m_text))) + 14,
                     int(std::ceil(metrics.height())) + 6);
    }
    const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_colour;
        fill.setAlphaF(0.12f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setPen(m_colour);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_colour;
};

// One link as a single button: QAbstractButton supplies click and keyboard handling, child labels
// carry the texts, and paintEvent() adds the box, the link mark and the arrow.
class ShareLinkRow : public QAbstractButton {
public:
    ShareLinkRow(const ZelProjectPublishFramboltShare& share, const QDateTime& now, QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("shareRow"));
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Open ") + share.publicURL.toString());
        setAccessibleName(shareDisplayTitle(share));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(9 + 16 + 9, 8, 9, 8); // the link mark is drawn in the margin
        row->setSpacing(0);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        auto* titleLine = new QHBoxLayout;
        titleLine->setSpacing(8);
        auto* title = new ExportTextLabel(11, QFont::DemiBold, palette::white(0.92));
        title->setObjectName(QStringLiteral("shareTitle"));
        title->setText(shareDisplayTitle(share));
        titleLine->addWidget(title, 1);
        // The arrow ends 14 right of the title's text; this spacing and the right margin of 9
        // leave it room when the title fills its whole width.
        titleLine->addSpacing(10); // the arrow
        column->addLayout(titleLine);

        auto* status = new QHBoxLayout;
        status->setSpacing(6);
        status->addWidget(new ShareBadge(isShareActive(share, now), this));
        auto* date = new ExportTextLabel(10, QFont::Medium, palette::white(0.55));
        date->setObjectName(QStringLiteral("shareDate"));
        date->setElideMode(Qt::ElideRight);
        date->setText(shareDateText(share.sharedAt));
        status->addWidget(date);
        auto* bullet = new ExportTextLabel(9.5, QFont::Normal, palette::white(0.35));
        bullet->setText(QStringLiteral("\u2022"));
        // Has to come after setText(), which sets the accessible name to the bullet itself.
        bullet->setAccessibleName(QString());
        status->addWidget(bullet);
        auto* expiry = new ExportTextLabel(9.5, QFont::Medium, palette::white(0.55));
        expiry->setObjectName(QStringLiteral("shareExpiry"));
        // Without eliding, the label's minimum width is its natural width times this scale, about
        // 82 for a text 100 wide, whereas the eliding date label can be squeezed to nothing.
        expiry->setMinimumScale(0.82);
        expiry->setElideMode(Qt::ElideNone); // the date gives way first
        expiry->setText(framboltShareExpiryText(share, now));
        status->addWidget(expiry, 1);
        column->addLayout(status);
        row->addLayout(column, 1);
        // The labels become children of the row only when addLayout() above attaches the nested
        // layouts; an earlier search would find just the badge. Being transparent to the mouse,
        // they leave hover and clicks to the button as a whole.
        for (QWidget* child : findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_title = title;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintExportBox(p, rect(), 8, palette::white(underMouse() ? 0.08 : 0.045),
                       palette::white(0.07));
        drawLinkMark(p, QRectF(9, 10, 16, 12), palette::white(0.8));
        // The label is a direct child of the row, so its geometry is in the coordinates painted
        // here. The arrow follows the end of the text, not of the label: 80 of text in a label 200
        // wide puts it 88 from the label's left, and a longer text counts as 200 at most.
        const QRect title = m_title->geometry();
        const double textWidth =
            std::min(double(title.width()),
                     QFontMetricsF(m_title->font()).horizontalAdvance(m_title->text()));
        drawArrowUpRight(p, QRectF(title.left() + textWidth + 8, title.center().y() - 3, 6, 6),
                         palette::white(0.7));
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    ExportTextLabel* m_title = nullptr;
};

} // namespace

ExportShareHistoryCard::ExportShareHistoryCard(const EditorReadPort& reads,
                                               ExportController& exports, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_exports(exports)
{
    setObjectName(QStringLiteral("exportShareHistoryCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    auto* title = new ExportTextLabel(11, QFont::Medium, palette::white(0.86));
    title->setText(QStringLiteral("Shared videos"));
    header->addWidget(title);
    header->addStretch(1);
    m_spinner = new ShareSpinner(this);
    header->addWidget(m_spinner);
    column->addLayout(header);

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("shareStatus"));
    m_status->setWordWrap(true);
    m_status->setFont(exportDesignFont(10.5, QFont::Medium));
    column->addWidget(m_status);

    m_empty = new ExportTextLabel(10.5, QFont::Medium, palette::white(0.5));
    m_empty->setObjectName(QStringLiteral("shareEmpty"));
    column->addWidget(m_empty);

    m_rows = new QWidget;
    m_rowLayout = new QVBoxLayout(m_rows);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(6);
    column->addWidget(m_rows);
    // Comes last, as it uses the spinner, status label, empty text and row layout created above.
    refresh();
}

void ExportShareHistoryCard::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const FramboltShareStatus& status = m_exports.framboltShareStatus();
    m_spinner->setVisible(status.isSubmitting);
    const bool hasMessage = status.message && !status.message->isEmpty();
    m_status->setVisible(hasMessage);
    if (hasMessage) {
        m_status->setText(*status.message);
        QPalette colours = m_status->palette();
        colours.setColor(QPalette::WindowText, status.messageIsError
                                                   ? palette::rgb(1.0, 0.3, 0.3, 0.9)
                                                   : palette::white(0.64));
        m_status->setPalette(colours);
        // Wrapped onto as many lines as the card's width needs.
        m_status->setFixedHeight(m_status->heightForWidth(width() - 24));
    }

    // Rows go later: a refresh may run inside a row's own click.
    while (QLayoutItem* item = m_rowLayout->takeAt(0)) {
        // The old row stays alive until control is back in the event loop, so it is hidden at once
        // to keep it from showing next to the new ones. takeAt() passed on ownership of the item,
        // whose deletion leaves the widget alone.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    const auto shown = shownShareHistory(m_reads.publishForm().framboltShareHistory);
    // One moment for all rows, so that badges and expiry texts are judged against the same time.
    const QDateTime now = QDateTime::currentDateTime();
    for (const ZelProjectPublishFramboltShare& share : shown) {
        auto* row = new ShareLinkRow(share, now, m_rows);
        // Copied into the lambda, because the click comes after `shown` has gone out of scope.
        const QUrl url = share.publicURL;
        connect(row, &QAbstractButton::clicked, this,
                [this, url] { m_exports.openFramboltShareLink(url); });
        m_rowLayout->addWidget(row);
    }
    m_rows->setVisible(!shown.empty());
    m_empty->setVisible(shown.empty());
    m_empty->setText(emptyShareHistoryText(status.isSubmitting));
    layout()->activate(); // the panel sizes itself to the card right after this
}

// Reads the layout, not the children of m_rows, so rows that refresh() has taken out but that are
// not yet destroyed are left out.
QList<QAbstractButton*> ExportShareHistoryCard::rows() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QList<QAbstractButton*> out;
    for (int i = 0; i < m_rowLayout->count(); ++i)
        if (auto* row = qobject_cast<QAbstractButton*>(m_rowLayout->itemAt(i)->widget()))
            out << row;
    return out;
}

bool ExportShareHistoryCard::isSpinnerShown() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // isHidden() gives the flag refresh() set on the spinner itself; isVisible() would also be
    // false whenever the card or its window is not on screen.
    return !m_spinner->isHidden();
}

void ExportShareHistoryCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintExportBox(p, rect(), 10, palette::white(0.05));
}

} // namespace frambolt
