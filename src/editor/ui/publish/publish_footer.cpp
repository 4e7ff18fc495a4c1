/*
 * Builds the block of publish buttons below the form and keeps it in step with the publish state.
 * The constructor creates the widgets once, wires each click to the publish controller and ends
 * with refresh(); after that, refresh() decides labels, enabled states, tooltips and which date
 * lines show. It asks the controller what is running and the read port for the form with its
 * latest submissions. A click does not call refresh(): it runs the controller's action and then
 * emits actionAnswered for the owner to react to.
 */
#include "editor/ui/publish/publish_footer.h"

#include "editor/editor_read_port.h"
#include "editor/model/export/export_share_history.h"
#include "editor/model/publish/publish_button_reasons.h"
#include "editor/ui/publish/controls/publish_buttons.h"
#include "editor/ui/publish/publish_panel_look.h"
#include "editor/publish/project_publish_controller.h"
#include "core/main_thread_check.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace frambolt {

namespace {

// The dates of the footer, in one fixed pattern whatever the system's locale.
QString footerDate(const QDateTime& date)
{
    return shareDateText(date, QLocale(QLocale::English, QLocale::UnitedStates));
}

// The small marks drawn in the YouTube and X buttons.
QIcon youTubeMark()
{
    // Drawn at 32 by 22, twice the 16 by 11 icon size set in footerButton, so the mark keeps its
    // proportions when scaled down. A new pixmap has undefined content, hence the transparent fill
    // first; without it the corners outside the rounded rectangle could show garbage.
    QPixmap pixmap(32, 22);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1, 0, 0, 0.92));
    p.drawRoundedRect(QRectF(0, 0, 32, 22), 7, 7);
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.98));
    // The triangle is symmetric about the middle line: its tip lies at y 11, half of 22, and the
    // other two corners 5.4 above and below it.
    const QPointF triangle[] = {{12.8, 5.6}, {22, 11}, {12.8, 16.4}};
    p.drawPolygon(triangle, 3);
    return QIcon(pixmap);
}

QIcon xMark()
{
    QPixmap pixmap(28, 28);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0, 0, 0, 0.88));
    p.drawRoundedRect(QRectF(0, 0, 28, 28), 7, 7);
    QFont font = p.font();
    // A pixel size, not a point size, so the letter fills the same share of the 28 pixel square
    // whatever the screen's DPI.
    font.setPixelSize(17);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor::fromRgbF(1, 1, 1, 0.96));
    p.drawText(QRectF(0, 0, 28, 28), Qt::AlignCenter, QStringLiteral("X"));
    return QIcon(pixmap);
}

// Returns a button without a parent; the footer becomes its parent through the layout it is added
// to. The background goes into the style sheet as text, so any colour notation known there works,
// such as #0a84ff or rgba(255,255,255,26).
QPushButton* footerButton(const QString& objectName, const QString& background)
{
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setMinimumHeight(28);
    button->setIconSize(QSize(16, 11));
    QFont font = button->font();
    font.setPointSizeF(11.5);
    font.setWeight(QFont::DemiBold);
    button->setFont(font);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: "
                                         "none; border-radius: 6px; padding: 4px 10px; }"
                                         "QPushButton:disabled { background: rgba(255,255,255,20);"
                                         " color: rgba(255,255,255,90); }")
                              .arg(background));
    return button;
}

} // namespace

PublishFooter::PublishFooter(const EditorReadPort& reads, ProjectPublishController& publish,
                             WorkspaceController& workspace, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_publish(publish)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 14);
    layout->setSpacing(10);

    m_share = footerButton(QStringLiteral("publishShareButton"), QStringLiteral("#0a84ff"));
    layout->addWidget(m_share);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    m_youtube = footerButton(QStringLiteral("publishYouTubeButton"), QStringLiteral("#d92d20"));
    m_youtube->setIcon(youTubeMark());
    m_x = footerButton(QStringLiteral("publishXButton"), QStringLiteral("rgba(255,255,255,26)"));
    m_x->setIcon(xMark());
    m_x->setIconSize(QSize(14, 14));
    // Equal stretch factors split the width evenly between the two. They get their parent only
    // when the row joins the outer layout below.
    row->addWidget(m_youtube, 1);
    row->addWidget(m_x, 1);
    layout->addLayout(row);

    // The date and Copy share one container, so hiding it in refresh() takes both away and frees
    // their space at once.
    m_shareLine = new QWidget(this);
    auto* shareLine = new QHBoxLayout(m_shareLine);
    shareLine->setContentsMargins(0, 0, 0, 0);
    shareLine->setSpacing(8);
    m_shareDate = publish_look::textLabel({}, 10.5, QFont::Medium, 0.56);
    m_shareDate->setObjectName(QStringLiteral("publishShareDate"));
    m_shareDate->setWordWrap(false);
    shareLine->addWidget(m_shareDate);
    m_copy = new QPushButton(QStringLiteral("Copy"), m_shareLine);
    m_copy->setObjectName(QStringLiteral("publishCopyShareLink"));
    m_copy->setFlat(true);
    m_copy->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255,255,255,184); border: "
                                         "none; font-weight: 600; }"));
    shareLine->addWidget(m_copy);
    shareLine->addStretch();
    layout->addWidget(m_shareLine);
    m_youtubeDate = publish_look::textLabel({}, 10.5, QFont::Medium, 0.56, this);
    m_youtubeDate->setObjectName(QStringLiteral("publishYouTubeDate"));
    layout->addWidget(m_youtubeDate);
    m_xDate = publish_look::textLabel({}, 10.5, QFont::Medium, 0.56, this);
    m_xDate->setObjectName(QStringLiteral("publishXDate"));
    layout->addWidget(m_xDate);

    using enum ProjectPublishHoverButtonTarget;
    attachPublishHoverHighlight(m_share, reads, workspace, publishFramboltShare);
    attachPublishHoverHighlight(m_youtube, reads, workspace, publishYouTube);
    attachPublishHoverHighlight(m_x, reads, workspace, publishX);
    attachPublishHoverHighlight(m_copy, reads, workspace, copyFramboltShare);
    // The controller is captured by reference here and in the slots below, so it must outlive the
    // footer. The signal comes after the call, because a listener shows the answer from the
    // controller's state.
    connect(m_share, &QPushButton::clicked, this, [this, &publish] {
        publish.submitProjectPublishToFramboltShare(std::nullopt, false);
        emit actionAnswered();
    });
    connect(m_youtube, &QPushButton::clicked, this, [this, &publish] {
        publish.submitProjectPublishToYouTube();
        emit actionAnswered();
    });
    connect(m_x, &QPushButton::clicked, this, [this, &publish] {
        publish.submitProjectPublishToX();
        emit actionAnswered();
    });
    connect(m_copy, &QPushButton::clicked, this, [this, &publish] {
        publish.copyProjectPublishFramboltShareLink();
        emit actionAnswered();
    });
    // Must stay last: refresh() uses the member widgets created above without null checks.
    refresh();
}

void PublishFooter::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const ProjectPublishController& publish = m_publish;
    const ProjectPublishPanelState& panel = publish.panel();
    // One running submission turns off all three buttons, while the labels tell which one is
    // running.
    const bool busy = publish.isSubmittingAny();
    m_share->setText(publish.isSubmittingShare() ? QStringLiteral("Sharing...")
                                                 : QStringLiteral("Share on Frambolt"));
    m_share->setEnabled(publish.projectPublishHasFramboltSharePayload() && !busy);
    m_youtube->setText(panel.isSubmittingYouTube ? QStringLiteral("Uploading...")
                                                 : QStringLiteral("Post to YouTube"));
    m_youtube->setEnabled(publish.projectPublishHasYouTubeSubmissionPayload() && !busy);
    m_x->setText(panel.isSubmittingX ? QStringLiteral("Posting...") : QStringLiteral("Post to X"));
    m_x->setEnabled(publish.projectPublishHasXSubmissionPayload() && !busy);
    // An off button says what it waits for when the pointer rests on it (a disabled widget
    // still gets its tooltip); an enabled one needs no words.
    const ProjectPublishForm& filled = m_reads.publishForm();
    // A missing reason becomes an empty tooltip, which also clears the text left by an earlier
    // refresh.
    m_share->setToolTip(publish_button_reasons::share(filled, busy).value_or(QString()));
    m_youtube->setToolTip(publish_button_reasons::youTube(filled, busy).value_or(QString()));
    m_x->setToolTip(publish_button_reasons::x(filled, busy).value_or(QString()));

    const ProjectPublishForm& form = m_reads.publishForm();
    const auto& share = form.lastFramboltShareSubmission;
    // The first test guards the second, as there may be no submission to look into. Without a date
    // the line is hidden and its old text simply stays in the label.
    m_shareLine->setVisible(share && share->submittedAt);
    if (share && share->submittedAt)
        m_shareDate->setText(QStringLiteral("Frambolt: ") + footerDate(*share->submittedAt));
    // Copy sits inside the share line, so it appears only with both a date and a link: a share
    // with a link but no date shows neither.
    m_copy->setVisible(share && share->remoteURL);
    const auto& youtube = form.lastYouTubeSubmission;
    m_youtubeDate->setVisible(youtube && youtube->submittedAt);
    if (youtube && youtube->submittedAt)
        m_youtubeDate->setText(QStringLiteral("YouTube: ") + footerDate(*youtube->submittedAt));
    const auto& x = form.lastXSubmission;
    m_xDate->setVisible(x && x->submittedAt);
    if (x && x->submittedAt)
        m_xDate->setText(QStringLiteral("X: ") + footerDate(*x->submittedAt));
}

} // namespace frambolt
