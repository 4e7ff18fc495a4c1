/*
 * Holds the accounts handed to setUsers together with the selected ID, and paints each account as
 * a card in a list view. The model turns an account into texts and colours, one per role, and the
 * delegate gets a row's content only through those roles. sizeHint and paint add up the same fonts
 * and gaps separately, so a change to one needs the same change in the other. The lit card follows
 * the model's selected ID, because makeManageUsersList switches the view's own selection off.
 */
#include "app/windows/account/manage_users_user_list.h"

#include "app/windows/account/account_window_chrome.h"
#include "app/windows/account/manage_users_list_rules.h"
#include "app/model/account/account_texts.h"
#include "core/main_thread_check.h"
#include "editor/ui/editor_palette.h"
#include "cloud/ai_reset_schedule.h"

#include <QPainter>
#include <QPainterPath>

namespace frambolt {

namespace {

// Space between the card's edge and its content, on all four sides.
constexpr int kRowPadding = 12;
// Part of each row's height: sizeHint adds it at the bottom and paint leaves that strip bare.
constexpr int kRowGap = 8; // between rows

// Works on a copy of the view's font, so the family carries over while size and weight change.
// Sizes are in pixels, like the gaps they are added to.
QFont rowFont(QFont base, int pixelSize, QFont::Weight weight)
{
    base.setPixelSize(pixelSize);
    base.setWeight(weight);
    return base;
}

} // namespace

QString ManageUsersListModel::nameLine(const FramboltManagedUser& user)
{
    // An empty string counts as missing here, so a blank display name falls through to the e-mail
    // and a blank e-mail to the ID.
    if (user.displayName && !user.displayName->isEmpty())
        return *user.displayName;
    if (user.email && !user.email->isEmpty())
        return *user.email;
    return user.id;
}

QColor ManageUsersListModel::planColor(FramboltSubscriptionPlanOption plan)
{
    switch (plan) {
    case FramboltSubscriptionPlanOption::proPlus: return QColor::fromRgbF(0.62f, 0.78f, 1.0f);
    case FramboltSubscriptionPlanOption::pro: return QColor::fromRgbF(0.58f, 0.86f, 0.68f);
    // Free leaves the switch and shares the final return, which also answers a value outside the
    // three enumerators.
    case FramboltSubscriptionPlanOption::free: break;
    }
    return editor_palette::white(0.56);
}

void ManageUsersListModel::setUsers(std::vector<FramboltManagedUser> users,
                                    const std::optional<QString>& selected)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The window calls this on each render, so equal input must emit nothing. A reset makes the
    // view drop its current index and lay out again, which is worth it only when the accounts
    // differ.
    if (users != m_users) {
        beginResetModel();
        m_users = std::move(users);
        // Set inside the reset, so views that read the rows again at endResetModel find accounts
        // and selection in step.
        m_selected = selected;
        endResetModel();
        return;
    }
    if (selected != m_selected) {
        m_selected = selected;
        // The range below needs at least one row: with an empty list the last index would be row
        // -1. Every row is reported, since both the old and the new selected card change.
        if (!m_users.empty())
            emit dataChanged(index(0), index(int(m_users.size()) - 1), {SelectedRole});
    }
}

int ManageUsersListModel::rowCount(const QModelIndex& parent) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_users.size());
}

QVariant ManageUsersListModel::data(const QModelIndex& index, int role) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!index.isValid() || index.row() >= int(m_users.size()))
        return {};
    const FramboltManagedUser& user = m_users[std::size_t(index.row())];
    const auto plan = ManageUsersRules::planOf(user);
    switch (role) {
    case UserIDRole: return user.id;
    case Qt::DisplayRole:
    case NameRole: return nameLine(user);
    case EmailRole: return user.emailDisplay();
    case PlanLabelRole: return ManageUsersRules::planLabel(plan);
    case PlanColorRole: return planColor(plan);
    case CreatedRole:
        return user.createdAt ? aiResetDateText(*user.createdAt) : QStringLiteral("Unknown");
    case AIRole:
        return FramboltAIUsageSummary::compactTokenCount(user.aiUsageSummary.totalTokensUsed) +
               QStringLiteral(" / ") +
               FramboltAIUsageSummary::compactTokenCount(user.aiUsageSummary.tokenLimit);
    // Worked out from the current time at each call and not stored, so a later repaint can show a
    // later date without setUsers being called.
    case ResetRole:
        return aiResetDateText(
            FramboltAIResetSchedule::resolve(user.profile, QDateTime::currentDateTime())
                .nextResetDate);
    // Without a selection the optional is empty and equals no ID, so no row is lit.
    case SelectedRole: return m_selected == user.id;
    default: return {};
    }
}

QSize ManageUsersRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // These four fonts must match those in paint. With line heights of 16, 15, 11 and 14 a row is
    // 24 + 16 + 4 + 15 + 9 + 11 + 5 + 14 + 8 = 106 pixels high.
    const int name = QFontMetrics(rowFont(option.font, 13, QFont::DemiBold)).height();
    const int email = QFontMetrics(rowFont(option.font, 12, QFont::Normal)).height();
    const int metricTitle = QFontMetrics(rowFont(option.font, 9, QFont::DemiBold)).height();
    const int metricValue = QFontMetrics(rowFont(option.font, 11, QFont::Medium)).height();
    // The width falls back to 370 when the option carries no laid-out rectangle yet.
    const int width = option.rect.width() > 0 ? option.rect.width() : 370;
    return {width,
            2 * kRowPadding + name + 4 + email + 9 + metricTitle + 5 + metricValue + kRowGap};
}

void ManageUsersRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    using M = ManageUsersListModel;
    const bool selected = index.data(M::SelectedRole).toBool();
    // The view uses one painter for many rows; save and the restore at the end keep this row's
    // pen, font and render hint from reaching the next.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on pixel centres, where antialiasing keeps
    // it sharp.
    const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5 - kRowGap);
    QPainterPath shape;
    shape.addRoundedRect(card, 8, 8);
    p->fillPath(shape, editor_palette::white(selected ? 0.12 : 0.055));
    QPen outline(editor_palette::white(selected ? 0.2 : 0.07), 1);
    outline.setCosmetic(true);
    p->setPen(outline);
    p->drawPath(shape);

    const QRect inner =
        card.toRect().adjusted(kRowPadding, kRowPadding, -kRowPadding, -kRowPadding);
    const QFont nameFont = rowFont(option.font, 13, QFont::DemiBold);
    const QFont emailFont = rowFont(option.font, 12, QFont::Normal);
    const QFont badgeFont = rowFont(option.font, 11, QFont::DemiBold);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int emailHeight = QFontMetrics(emailFont).height();

    // Plan badge at the top right.
    const QString badge = index.data(M::PlanLabelRole).toString();
    const QColor badgeColor = index.data(M::PlanColorRole).value<QColor>();
    // The badge is measured before the name and e-mail, which get the width it leaves. Its padding
    // is 8 pixels left and right and 4 above and below.
    const QFontMetrics badgeMetrics(badgeFont);
    const QRectF badgeRect(inner.right() - badgeMetrics.horizontalAdvance(badge) - 16, inner.top(),
                           badgeMetrics.horizontalAdvance(badge) + 16, badgeMetrics.height() + 8);
    QPainterPath badgeShape;
    badgeShape.addRoundedRect(badgeRect, 8, 8);
    QColor badgeFill = badgeColor;
    // Scales the colour's own alpha: an opaque colour fills at 0.14, a translucent one fainter
    // still.
    badgeFill.setAlphaF(badgeColor.alphaF() * 0.14f);
    p->fillPath(badgeShape, badgeFill);
    p->setFont(badgeFont);
    p->setPen(badgeColor);
    p->drawText(badgeRect, Qt::AlignCenter, badge);

    // Both text lines stop 10 pixels short of the badge and are elided there.
    const int textWidth = int(badgeRect.left()) - inner.left() - 10;
    p->setFont(nameFont);
    p->setPen(Qt::white);
    p->drawText(QRect(inner.left(), inner.top(), textWidth, nameHeight),
                Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(nameFont).elidedText(index.data(M::NameRole).toString(),
                                                  Qt::ElideRight, textWidth));
    p->setFont(emailFont);
    p->setPen(editor_palette::white(0.58));
    p->drawText(QRect(inner.left(), inner.top() + nameHeight + 4, textWidth, emailHeight),
                Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(emailFont).elidedText(index.data(M::EmailRole).toString(),
                                                   Qt::ElideRight, textWidth));

    // Three metric cells sharing the width.
    const QFont titleFont = rowFont(option.font, 9, QFont::DemiBold);
    const QFont valueFont = rowFont(option.font, 11, QFont::Medium);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int top = inner.top() + nameHeight + 4 + emailHeight + 9;
    // The 20 is two gaps of 10 between three cells. An inner width of 344 gives cells of 108
    // starting at 0, 118 and 236.
    const int cellWidth = (inner.width() - 20) / 3;
    const std::pair<const char*, int> cells[] = {
        {"CREATED", M::CreatedRole}, {"AI", M::AIRole}, {"RESET", M::ResetRole}};
    for (int i = 0; i < 3; ++i) {
        const int left = inner.left() + i * (cellWidth + 10);
        p->setFont(titleFont);
        p->setPen(editor_palette::white(0.38));
        p->drawText(QRect(left, top, cellWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    QString::fromLatin1(cells[i].first));
        p->setFont(valueFont);
        p->setPen(editor_palette::white(0.68));
        p->drawText(QRect(left, top + titleHeight + 5, cellWidth, QFontMetrics(valueFont).height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(valueFont).elidedText(index.data(cells[i].second).toString(),
                                                       Qt::ElideRight, cellWidth));
    }
    p->restore();
}

QListView* makeManageUsersList(ManageUsersListModel* model, QWidget* parent)
{
    auto* view = new QListView(parent);
    view->setObjectName(QStringLiteral("users"));
    view->setModel(model);
    // The view does not take ownership of a delegate or a model: the delegate is freed as the
    // view's child, the model stays with the caller.
    view->setItemDelegate(new ManageUsersRowDelegate(view));
    view->setFrameShape(QFrame::NoFrame);
    // Clicks are still reported without a selection mode; the caller passes them on, and the lit
    // card comes back through setUsers.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setResizeMode(QListView::Adjust);
    // Lets the view measure one row for all of them. It holds because sizeHint depends on the font
    // and width, not on the account.
    view->setUniformItemSizes(true);
    accountui::styleScrollArea(*view);
    view->viewport()->setAutoFillBackground(false);
    return view;
}

} // namespace frambolt
