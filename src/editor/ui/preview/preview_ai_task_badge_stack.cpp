/*
 * Paints task cards as child widgets of a column and keeps them in step with the task list.
 * setItems stores the list and starts or stops the timer; refresh then matches badges to tasks,
 * gives them all the same current time and has layoutBadges stack them. placeIn supplies the stage
 * rect by which that same layout step positions the column, so it and setItems may come in either
 * order. A card's status and progress depend on the time as well as the task, so the timer repeats
 * refresh while tasks exist.
 */
#include "editor/ui/preview/preview_ai_task_badge_stack.h"

#include "editor/model/preview/preview_ai_task_badges.h"
#include "editor/ui/editor_icons.h"
#include "editor/ui/editor_palette.h"
#include "core/main_thread_check.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace frambolt {

namespace {

constexpr double kBadgeHorizontalPadding = 11;
constexpr double kBadgeVerticalPadding = 9;
constexpr double kBadgeRowSpacing = 7;
constexpr double kBarHeight = 3;
constexpr double kCornerRadius = 8;
constexpr double kStackSpacing = 8;
constexpr double kShadowRadius = 10;
constexpr double kShadowOffsetY = 4;
constexpr int kBadgeHeight = 56;

QFont badgeFont(double pointSize, QFont::Weight weight)
{
    QFont f;
    f.setPointSizeF(pointSize);
    f.setWeight(weight);
    return f;
}

QColor withOpacity(QColor colour, double factor)
{
    colour.setAlphaF(float(colour.alphaF() * factor));
    return colour;
}

} // namespace

PreviewAITaskBadge::PreviewAITaskBadge(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The outermost shadow ring reaches 10 points outwards and is shifted 4 down, so a margin
    // below 14 would clip it. The widget is therefore 244 + 28 = 272 wide and 56 + 28 = 84 high.
    const int margin = int(kShadowRadius + kShadowOffsetY);
    setFixedSize(int(kPreviewAITaskBadgeWidth) + 2 * margin, kBadgeHeight + 2 * margin);
}

void PreviewAITaskBadge::display(const PreviewAITaskItem& item, const QDateTime& now)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_item = item;
    m_now = now;
    setAccessibleName(previewAITaskAccessibleName(item, now));
    update();
    // A child created under a parent that is already visible stays hidden until it is shown.
    QWidget::show();
}

void PreviewAITaskBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double margin = kShadowRadius + kShadowOffsetY;
    const QRectF card(margin, margin, kPreviewAITaskBadgeWidth, kBadgeHeight);
    QPainterPath shape;
    shape.addRoundedRect(card, kCornerRadius, kCornerRadius);

    // A soft shadow below the card: black at 0.3 spread over its radius.
    for (int step = int(kShadowRadius); step > 0; step -= 2) {
        // Steps 10, 8, 6, 4 and 2 give five nested fills of alpha 0.03 each, so the shadow deepens
        // from 0.03 at its rim to about 0.14 where all five overlap.
        QPainterPath ring;
        ring.addRoundedRect(card.translated(0, kShadowOffsetY).adjusted(-step, -step, step, step),
                            kCornerRadius + step, kCornerRadius + step);
        painter.fillPath(ring, QColor::fromRgbF(0, 0, 0, float(0.3 / kShadowRadius)));
    }
    painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.72f));
    painter.setPen(QPen(editor_palette::white(0.14), 1));
    painter.drawPath(shape);

    const QColor accent = previewAITaskAccentColor(m_item);
    const QRectF content = card.adjusted(kBadgeHorizontalPadding, kBadgeVerticalPadding,
                                         -kBadgeHorizontalPadding, -kBadgeVerticalPadding);
    // The content is 56 - 2 × 9 = 38 high; less the gap of 7 and the bar of 3, that leaves 28 for
    // the header.
    const double headerHeight = content.height() - kBadgeRowSpacing - kBarHeight;
    const QRectF header(content.topLeft(), QSizeF(content.width(), headerHeight));

    const QRectF icon(header.left(), header.center().y() - 7, 14, 14);
    editor_icons::drawIcon(painter, previewAITaskSymbol(m_item.kind), icon.adjusted(1, 1, -1, -1),
                           withOpacity(accent, 0.95));

    const QString status = previewAITaskStatusText(m_item, m_now);
    const QFont statusFont = badgeFont(9.5, QFont::Medium);
    const double statusWidth = QFontMetricsF(statusFont).horizontalAdvance(status);
    const double textLeft = icon.right() + 8;
    // The status keeps its full measured width, and the title and clip name are elided to what is
    // left. The clamp keeps a very long status from giving them a negative width.
    const double textWidth = std::max(header.right() - statusWidth - 8 - textLeft, 0.0);
    const QFont titleFont = badgeFont(11, QFont::DemiBold);
    const QFont clipFont = badgeFont(9.5, QFont::Normal);
    const double titleHeight = QFontMetricsF(titleFont).height();
    const double clipHeight = QFontMetricsF(clipFont).height();
    const double textTop = header.center().y() - (titleHeight + 1 + clipHeight) / 2;
    painter.setFont(titleFont);
    painter.setPen(editor_palette::white(0.94));
    painter.drawText(QRectF(textLeft, textTop, textWidth, titleHeight),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(previewAITaskTitle(m_item.kind),
                                                         Qt::ElideRight, textWidth));
    painter.setFont(clipFont);
    painter.setPen(editor_palette::white(0.62));
    painter.drawText(
        QRectF(textLeft, textTop + titleHeight + 1, textWidth, clipHeight),
        Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(clipFont).elidedText(m_item.clipName, Qt::ElideRight, textWidth));
    painter.setFont(statusFont);
    painter.setPen(editor_palette::white(0.72));
    painter.drawText(
        QRectF(header.right() - statusWidth, header.top(), statusWidth, header.height()),
        Qt::AlignRight | Qt::AlignVCenter, status);

    // The bar: dimmed while nothing has progressed (a queued task shows it empty).
    const double progress = previewAITaskProgress(m_item, m_now);
    const QRectF bar(content.left(), content.bottom() - kBarHeight, content.width(), kBarHeight);
    // This opacity multiplies the colours' own alpha: with an opaque accent the track is 0.92 ×
    // 0.25 = 0.23, and about 0.10 at zero progress.
    painter.setOpacity(progress > 0 ? 1.0 : 0.45);
    const QColor tint = withOpacity(accent, 0.92);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(tint, 0.25));
    painter.drawRoundedRect(bar, kBarHeight / 2, kBarHeight / 2);
    if (progress > 0) {
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(bar.topLeft(), QSizeF(bar.width() * progress, kBarHeight)),
                                kBarHeight / 2, kBarHeight / 2);
    }
}

PreviewAITaskBadgeStack::PreviewAITaskBadgeStack(QWidget* parent, std::function<QDateTime()> now)
    : QWidget(parent), m_now(now ? std::move(now) : [] { return QDateTime::currentDateTimeUtc(); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_refresh.setInterval(1000);
    connect(&m_refresh, &QTimer::timeout, this, &PreviewAITaskBadgeStack::refresh);
    hide();
}

void PreviewAITaskBadgeStack::setItems(const std::vector<PreviewAITaskItem>& items)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // An unchanged list is skipped only while visibility agrees with it. isVisible is also false
    // while a parent is hidden, so an unchanged non-empty list then still runs through show and
    // refresh.
    if (items == m_items && !items.empty() == isVisible())
        return;
    m_items = items;
    if (m_items.empty()) {
        m_refresh.stop();
        hide();
    } else {
        // Starting a running timer would restart its interval, so list changes less than a second
        // apart would keep putting off the tick.
        if (!m_refresh.isActive())
            m_refresh.start();
        show();
        raise();
    }
    refresh();
}

void PreviewAITaskBadgeStack::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Keep a task's badge object while its id stays, so its place holds.
    std::vector<PreviewAITaskBadge*> kept;
    for (const PreviewAITaskItem& item : m_items) {
        // A matched badge is taken by nulling its entry in m_badges. The null check skips entries
        // already taken, so two tasks with the same id get a badge each, and the entries left
        // non-null belong to tasks that are gone.
        auto found = std::ranges::find_if(m_badges, [&](PreviewAITaskBadge* badge) {
            return badge && badge->item().id == item.id;
        });
        PreviewAITaskBadge* badge = nullptr;
        if (found != m_badges.end()) {
            badge = *found;
            *found = nullptr;
        } else {
            badge = new PreviewAITaskBadge(this);
        }
        kept.push_back(badge);
    }
    // Entries of reused badges are null here, and deleting null does nothing.
    for (PreviewAITaskBadge* gone : m_badges)
        delete gone;
    m_badges = std::move(kept);
    const QDateTime now = m_now();
    for (size_t i = 0; i < m_items.size(); ++i)
        m_badges[i]->display(m_items[i], now);
    layoutBadges();
}

void PreviewAITaskBadgeStack::placeIn(const QRectF& stage)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_stage = stage;
    layoutBadges();
}

void PreviewAITaskBadgeStack::layoutBadges()
{
    const int margin = int(kShadowRadius + kShadowOffsetY);
    int y = 0;
    int width = 0;
    for (PreviewAITaskBadge* badge : m_badges) {
        badge->move(0, y);
        // Neighbouring widgets overlap by their shadow margins so that the cards themselves are 8
        // apart: y advances by 84 - 28 + 8 = 64. Two badges make a column of 128 - 8 + 28 = 148,
        // which is the second one's bottom edge, 64 + 84.
        y += badge->height() - 2 * margin + int(kStackSpacing);
        width = std::max(width, badge->width());
    }
    const int height = m_badges.empty() ? 0 : y - int(kStackSpacing) + 2 * margin;
    resize(width, height);
    // The cards' own edges sit 12 points inside the stage's top-trailing corner.
    move(int(m_stage.right() - kPreviewAITaskStackInset - kPreviewAITaskBadgeWidth) - margin,
         int(m_stage.top() + kPreviewAITaskStackInset) - margin);
}

} // namespace frambolt
