/*
 * Turns usage events into painted rows: the model answers its roles with texts and colours from
 * AIUsageLogRows, and the delegate reads them back to measure and paint. sizeHint() and paint()
 * rely on the same paddings, gap and fonts, so a change in one has to be mirrored in the other.
 */
#include "app/windows/account/ai_usage_log_list.h"

#include "app/windows/account/ai_usage_log_rows.h"
#include "core/main_thread_check.h"

#include <QPainter>
#include <QPainterPath>

namespace frambolt {

namespace {

constexpr int kPadding = 12;
// Counted in the row's height by sizeHint() and left unpainted at its bottom by paint().
constexpr int kGap = 8; // between rows
constexpr int kTrailingWidth = 150;

QFont font(const QFont& base, int pixelSize, QFont::Weight weight)
{
    QFont f = base;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

// Height of the subtitle when wrapped into `width`. A narrow row can make that width negative, so
// it is held at 1 or more; the rectangle is tall enough that wrapping alone decides the result.
int subtitleHeight(const QFont& base, const QString& subtitle, int width)
{
    const QFontMetrics metrics(font(base, 12, QFont::Normal));
    return metrics.boundingRect(QRect(0, 0, std::max(width, 1), 10'000), Qt::TextWordWrap, subtitle)
        .height();
}

} // namespace

void AIUsageLogListModel::setEntries(std::vector<FramboltAIUsageLogEntry> entries)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The reset pair makes attached views drop their indexes and row layout, which the new events
    // would invalidate.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int AIUsageLogListModel::rowCount(const QModelIndex& parent) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant AIUsageLogListModel::data(const QModelIndex& index, int role) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!index.isValid() || index.row() >= int(m_entries.size()))
        return {};
    const FramboltAIUsageLogEntry& entry = m_entries[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return AIUsageLogRows::title(entry);
    case SubtitleRole: return AIUsageLogRows::subtitle(entry);
    case DeltaRole: return AIUsageLogRows::tokenDeltaText(entry);
    case DeltaColorRole: return AIUsageLogRows::tokenDeltaColor(entry);
    case TimeRole: return AIUsageLogRows::timeText(entry.createdAt);
    default: return {};
    }
}

AIUsageLogRowDelegate::AIUsageLogRowDelegate(QColor fill, QColor stroke, QObject* parent)
    : QStyledItemDelegate(parent), m_fill(fill), m_stroke(stroke)
{
}

// Derives the row height from the width left for the text. At 600 wide the subtitle gets 600 - 24
// - 150 - 12 = 414, and the height is 24 + title + 5 + subtitle + 8.
QSize AIUsageLogRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The option may carry an empty rectangle; 600 is assumed then.
    const int width = option.rect.width() > 0 ? option.rect.width() : 600;
    const int textWidth = width - 2 * kPadding - kTrailingWidth - 12;
    const int titleHeight = QFontMetrics(font(option.font, 13, QFont::DemiBold)).height();
    const int subtitle = subtitleHeight(
        option.font, index.data(AIUsageLogListModel::SubtitleRole).toString(), textWidth);
    return {width, kPadding * 2 + titleHeight + 5 + subtitle + kGap};
}

void AIUsageLogRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The view uses one painter for many rows, so font, pen and render hint are put back at the
    // end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the outline on pixel centres, which keeps it sharp. A row at 0 that is
    // 60 high is drawn from 0.5 to 51.5, leaving the gap below.
    const QRectF row = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5 - kGap);
    QPainterPath shape;
    shape.addRoundedRect(row, 8, 8);
    p->fillPath(shape, m_fill);
    QPen outline(m_stroke, 1);
    outline.setCosmetic(true);
    p->setPen(outline);
    p->drawPath(shape);

    const QRect inner = row.toRect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QRect leading = inner.adjusted(0, 0, -(kTrailingWidth + 12), 0);
    const QRect trailing(inner.right() - kTrailingWidth, inner.top(), kTrailingWidth,
                         inner.height());

    const QFont titleFont = font(option.font, 13, QFont::DemiBold);
    const int titleHeight = QFontMetrics(titleFont).height();
    p->setFont(titleFont);
    p->setPen(Qt::white);
    // Elided to one line, since sizeHint() reserves a single line for the title.
    p->drawText(
        QRect(leading.left(), leading.top(), leading.width(), titleHeight),
        Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(titleFont).elidedText(index.data(AIUsageLogListModel::TitleRole).toString(),
                                           Qt::ElideRight, leading.width()));
    p->setFont(font(option.font, 12, QFont::Normal));
    p->setPen(QColor::fromRgbF(1, 1, 1, 0.62f));
    // Font and wrapping match subtitleHeight(), which reserved the room; they have to change
    // together.
    p->drawText(leading.adjusted(0, titleHeight + 5, 0, 0), Qt::AlignLeft | Qt::TextWordWrap,
                index.data(AIUsageLogListModel::SubtitleRole).toString());

    p->setFont(font(option.font, 13, QFont::DemiBold));
    p->setPen(index.data(AIUsageLogListModel::DeltaColorRole).value<QColor>());
    p->drawText(QRect(trailing.left(), trailing.top(), trailing.width(), titleHeight),
                Qt::AlignRight | Qt::AlignVCenter,
                index.data(AIUsageLogListModel::DeltaRole).toString());
    p->setFont(font(option.font, 11, QFont::Normal));
    p->setPen(QColor::fromRgbF(1, 1, 1, 0.46f));
    p->drawText(trailing.adjusted(0, titleHeight + 5, 0, 0), Qt::AlignRight | Qt::AlignTop,
                index.data(AIUsageLogListModel::TimeRole).toString());
    p->restore();
}

// The view owns the delegate, but setModel() takes no ownership, so the caller has to keep the
// model alive as long as the view uses it.
QListView* makeAIUsageLogList(AIUsageLogListModel* model, QColor fill, QColor stroke,
                              QWidget* parent)
{
    auto* view = new QListView(parent);
    view->setModel(model);
    view->setItemDelegate(new AIUsageLogRowDelegate(fill, stroke, view));
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lays the rows out again when the view is resized.
    view->setResizeMode(QListView::Adjust);
    // Heights differ with the wrapped subtitles, so the view may not take one row's size for the
    // others.
    view->setUniformItemSizes(false);
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    view->viewport()->setAutoFillBackground(false);
    return view;
}

} // namespace frambolt
