/*
 * Shows the update state as a tree of widgets that is thrown away and rebuilt: refresh() drops the
 * old cards, makes new ones from the models' present state, and runs again whenever either model
 * announces a change. Free functions turn versions, releases and times into text, and small
 * helpers style the labels, panels and pills. heroCard() decides which update state the user sees,
 * and changelogCard() lists the recent releases. The publishing section is the one part that
 * survives a rebuild. Button clicks leave through commands that may be unset, so each is tested
 * before it is called.
 */
#include "app/windows/updates/updates_window.h"

#include "core/main_thread_check.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cstdlib>

namespace frambolt {

namespace {

constexpr int kWindowSide = 600;
// Applies to the update highlight and to the changelog entries alike: a release with seven notes
// shows its first four.
constexpr int kShownChangelogLines = 4;
constexpr int kShownReleases = 6;

QString runningLabel(const FramboltAppVersion& version)
{
    return QStringLiteral("v%1 (%2)").arg(version.shortVersion).arg(version.buildNumber);
}

// The date is shown in the user's own time zone and locale. A missing date gives a placeholder,
// which suits the changelog; releaseHighlight() tests the date itself and leaves the label out
// instead.
QString publishedText(const FramboltAppRelease& release)
{
    if (!release.publishedAt)
        return QStringLiteral("Pending publish date");
    return QLocale().toString(release.publishedAt->toLocalTime(), QLocale::ShortFormat);
}

// The transparent background comes after the caller's style and so overrides a background given
// there. capsule() and messageBox(), which need a fill, cut it out again afterwards.
QLabel* label(const QString& text, const QString& style, bool wraps = false)
{
    auto* l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("QLabel { %1 background: transparent; }").arg(style));
    l->setWordWrap(wraps);
    // Release titles, notes and status messages pass through here. Plain text shows a "<" or "&"
    // in them as typed, where Qt's automatic detection could read it as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A rounded panel; `object` names it for the style sheet.
QWidget* panel(const QString& object, const QString& fill, const QString& border, int radius)
{
    auto* w = new QWidget;
    w->setObjectName(object);
    w->setAttribute(Qt::WA_StyledBackground);
    // The "#name" selector keeps the fill and border on the panel itself; a rule without it would
    // also reach the widgets inside. The first arg() call fills %1 to %3 together, and the second
    // puts the radius in %4.
    w->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; "
                                    "border-radius: %4px; }")
                         .arg(object, fill, border)
                         .arg(radius));
    return w;
}

// An empty list gives an empty box, not a placeholder, so changelogCard() tests for that case
// before calling.
QWidget* changelogRows(const QStringList& lines, double dotOpacity, double textOpacity)
{
    auto* box = new QWidget;
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(5);
    for (const QString& line : lines.mid(0, kShownChangelogLines)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* dot = label(QStringLiteral("•"),
                          QStringLiteral("color: rgba(255,255,255,%1);").arg(dotOpacity));
        dot->setAlignment(Qt::AlignTop);
        row->addWidget(dot);
        // The stretch gives the text the rest of the row, so a long note wraps beside its dot. The
        // dot is aligned to the top to stay level with the first line.
        row->addWidget(
            label(line,
                  QStringLiteral("color: rgba(255,255,255,%1); font-size: 13px;").arg(textOpacity),
                  true),
            1);
        rows->addLayout(row);
    }
    return box;
}

QWidget* capsule(const QString& text, const QString& tint)
{
    auto* l = label(text, QStringLiteral("color: white; font-weight: bold; font-size: 11px; "
                                         "padding: 4px 8px; border-radius: 9px; background: %1;")
                              .arg(tint));
    // Of two background declarations in one rule the later wins, so label()'s transparent one
    // would hide the tint. The search text must match label()'s ending exactly, leading space
    // included, or nothing is cut and the pill loses its colour.
    l->setStyleSheet(
        l->styleSheet().replace(QStringLiteral(" background: transparent;"), QString()));
    // Keeps the pill from growing beyond its text when the row has space to spare.
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    return l;
}

QWidget* metricCard(const QString& title, const QString& value, const QString& detail)
{
    QWidget* card = panel(QStringLiteral("metricCard"), QStringLiteral("rgba(255,255,255,0.04)"),
                          QStringLiteral("transparent"), 14);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);
    column->addWidget(
        label(title.toUpper(), QStringLiteral("color: rgba(255,255,255,0.46); "
                                              "font-weight: bold; font-size: 10px;")));
    column->addWidget(
        label(value, QStringLiteral("color: white; font-weight: 600; font-size: 14px;")));
    // The detail is the only line that wraps; the title and the value each stay on one line.
    column->addWidget(
        label(detail, QStringLiteral("color: rgba(255,255,255,0.48); font-size: 11px;"), true));
    return card;
}

// Gets the release that heroCard() offers for installation, after releases already on disk have
// been ruled out.
QWidget* releaseHighlight(const FramboltAppRelease& release)
{
    QWidget* box = panel(QStringLiteral("releaseHighlight"), QStringLiteral("rgba(88,86,214,0.14)"),
                         QStringLiteral("rgba(88,86,214,0.28)"), 14);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(label(QStringLiteral("Update available"),
                         QStringLiteral("color: rgba(255,255,255,0.92); font-weight: 600;")));
    top->addWidget(capsule(releaseLabel(release), QStringLiteral("rgba(52,199,89,0.86)")));
    top->addStretch(1);
    if (release.publishedAt)
        top->addWidget(label(publishedText(release),
                             QStringLiteral("color: rgba(255,255,255,0.48); font-size: 11px;")));
    column->addLayout(top);
    if (release.title && !release.title->isEmpty())
        column->addWidget(label(*release.title,
                                QStringLiteral("color: white; font-weight: 600; font-size: 13px;"),
                                true));
    column->addWidget(changelogRows(release.changelogLines(), 0.46, 0.82));
    return box;
}

// The result is a QLabel behind a QWidget pointer, and restartHintBox() casts it back, so it must
// stay a QLabel. The text does not wrap unless the caller turns that on.
QWidget* messageBox(const QString& text, const QString& colour, const QString& fill)
{
    auto* l = label(text, QStringLiteral("color: %1; font-size: 13px; padding: 10px 12px; "
                                         "border-radius: 12px; background: %2;")
                              .arg(colour, fill));
    // The same cut as in capsule(), so that the fill is the background that counts.
    l->setStyleSheet(
        l->styleSheet().replace(QStringLiteral(" background: transparent;"), QString()));
    l->setObjectName(QStringLiteral("updateState"));
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return l;
}

// An error colours both the mark and the text red. A success colours only the mark green and
// leaves the text near white.
QWidget* statusBanner(const QString& message, bool isError)
{
    const QString colour =
        isError ? QStringLiteral("rgba(255,69,58,0.92)") : QStringLiteral("rgba(52,199,89,0.92)");
    QWidget* banner = panel(
        QStringLiteral("statusBanner"),
        isError ? QStringLiteral("rgba(255,69,58,0.08)") : QStringLiteral("rgba(52,199,89,0.1)"),
        isError ? QStringLiteral("rgba(255,69,58,0.18)") : QStringLiteral("rgba(52,199,89,0.18)"),
        12);
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 11, 12, 11);
    row->setSpacing(10);
    auto* mark = label(isError ? QStringLiteral("⚠") : QStringLiteral("✓"),
                       QStringLiteral("color: %1; font-weight: 600;").arg(colour));
    mark->setAlignment(Qt::AlignTop);
    row->addWidget(mark);
    auto* text = label(message,
                       QStringLiteral("color: %1; font-size: 13px;")
                           .arg(isError ? colour : QStringLiteral("rgba(255,255,255,0.84)")),
                       true);
    text->setObjectName(QStringLiteral("statusMessage"));
    row->addWidget(text, 1);
    return banner;
}

QWidget* card(const QString& object)
{
    return panel(object, QStringLiteral("rgba(255,255,255,0.05)"),
                 QStringLiteral("rgba(255,255,255,0.1)"), 18);
}

} // namespace

QString shortRelativeTime(const QDateTime& when, const QDateTime& now)
{
    // Positive when the moment lies in the past, negative when it lies ahead. The size picks the
    // unit and the sign picks the wording.
    const qint64 seconds = when.secsTo(now);
    const qint64 magnitude = std::abs(seconds);
    if (magnitude < 60)
        return QStringLiteral("just now");
    QString amount;
    // Whole-number division drops the remainder: 7500 seconds ago gives 7500 / 3600 = 2, so "2 hr
    // ago", and 300 seconds ahead gives 300 / 60 = 5, so "in 5 min".
    if (magnitude < 3600)
        amount = QStringLiteral("%1 min").arg(magnitude / 60);
    else if (magnitude < 86400)
        amount = QStringLiteral("%1 hr").arg(magnitude / 3600);
    else
        amount = QStringLiteral("%1 days").arg(magnitude / 86400);
    return seconds > 0 ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
}

QString updatesHeroSubtitle(const std::optional<FramboltAppRelease>& available, bool packageManaged)
{
    // The package manager's wording is used only while nothing is on offer. An available release
    // gives the "ready to install" line on a package-managed copy too.
    if (!available && packageManaged)
        return QStringLiteral("Your package manager keeps this computer in step with the latest "
                              "published release.");
    if (!available)
        return QStringLiteral("Frambolt keeps this computer in step with the latest published "
                              "release.");
    return QStringLiteral("Frambolt %1 is published and ready to install.")
        .arg(releaseLabel(*available));
}

QString restartHint(const FramboltAppVersion& running,
                    const std::optional<FramboltAppVersion>& installed)
{
    // Any difference counts, not just a newer version, so an older copy on disk asks for a restart
    // as well. heroCard() takes the empty string as its sign that no restart is pending.
    if (!installed || *installed == running)
        return {};
    return QStringLiteral("Frambolt v%1 (%2) has been installed since this copy started: restart "
                          "Frambolt to use build %2.")
        .arg(installed->shortVersion)
        .arg(installed->buildNumber);
}

QString latestReleaseDetail(const std::optional<FramboltAppRelease>& latest, const QDateTime& now)
{
    if (!latest)
        return QStringLiteral("Waiting for first publish");
    // A release can be known before it has a publish date, and then there is no time to count
    // from.
    if (!latest->publishedAt)
        return QStringLiteral("Release metadata synced");
    return shortRelativeTime(*latest->publishedAt, now);
}

QString lastUpdateCheckValue(const std::optional<QDateTime>& lastCheck, const QDateTime& now)
{
    return lastCheck ? shortRelativeTime(*lastCheck, now) : QStringLiteral("Not checked yet");
}

QString releaseFooter(const FramboltAppRelease& release)
{
    const std::optional<QString> name = release.publisherDisplayName();
    std::optional<QString> size;
    // SI units count in thousands: with one decimal, 52,400,000 bytes is 52.4 MB, written with the
    // locale's own decimal sign.
    if (release.fileSizeBytes)
        size = QLocale().formattedDataSize(*release.fileSizeBytes, 1, QLocale::DataSizeSIFormat);
    if (name && size)
        return *name + QStringLiteral(" • ") + *size;
    // One of the two at most is present here: the name if there is one, otherwise the size,
    // otherwise an empty string, for which changelogCard() adds no row.
    return name ? *name : size.value_or(QString());
}

UpdatesWindow::UpdatesWindow(AppUpdates& updates, UpdateCheck& check,
                             UpdatesWindowCommands commands, QWidget* parent)
    : QWidget(parent, Qt::Window), m_updates(updates), m_check(check),
      m_commands(std::move(commands))
{
    setObjectName(QStringLiteral("updatesWindow"));
    setWindowTitle(QStringLiteral("Updates"));
    setFixedSize(kWindowSide, kWindowSide);
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the gradient would not appear.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#updatesWindow { background: qlineargradient(x1:0, y1:0, x2:1, "
                                 "y2:1, stop:0 #232326, stop:1 #1c1c1f); } "
                                 "QLabel { font-size: 13px; }"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("updatesContent"));
    content->setStyleSheet(QStringLiteral("#updatesContent { background: transparent; }"));
    // The layout is installed before the scroll area receives the widget, as Qt requires for the
    // content to become visible. refresh() fills and empties this layout, while the widget around
    // it stays for the window's lifetime.
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(20, 16, 20, 16);
    m_content->setSpacing(18);
    scroll->setWidget(content);
    // Together with the transparent rules above, this lets the window's gradient show behind the
    // cards.
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    connect(&m_updates, &AppUpdates::updatesChanged, this, &UpdatesWindow::refresh);
    connect(&m_check, &UpdateCheck::changed, this, &UpdatesWindow::refresh);
    // Neither model need announce anything at first, so the first content is built here. It must
    // come after m_content is set.
    refresh();
}

void UpdatesWindow::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Taking index 0 until nothing is left empties the layout whatever it holds, including the
    // stretch at the end, which has no widget.
    while (QLayoutItem* item = m_content->takeAt(0)) {
        // The publishing section leaves the layout but stays a child of the content widget, so
        // what was typed in it is kept.
        if (QWidget* w = item->widget(); w && w != m_publishingSection) {
            // A button of the old content may be the one whose click got us here.
            w->hide();
            w->setParent(nullptr);
            // Deletion waits for the event loop, because a command called from a click can change
            // a model and lead back here while the button is still handling that click. Deleting
            // it at once would destroy it in mid-call.
            w->deleteLater();
        }
        // Frees the layout's item alone; a widget it pointed to is not deleted with it.
        delete item;
    }
    m_content->addWidget(heroCard());
    m_content->addWidget(changelogCard());
    if (m_publishingSection) {
        // Asked again at every rebuild, and an unset command counts as no access. A change of
        // account therefore shows only after the next refresh().
        const bool admin = m_commands.hasAdminAccess && m_commands.hasAdminAccess();
        // Hiding is needed as well as leaving the section out of the layout: as a child of the
        // content widget it would otherwise stay on screen at its old place.
        m_publishingSection->setVisible(admin);
        if (admin)
            m_content->addWidget(m_publishingSection);
    }
    // Takes up the spare height so that short content stays at the top instead of spreading out.
    m_content->addStretch(1);
}

void UpdatesWindow::setPublishingSection(QWidget* section)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The old section goes at once, along with anything typed in it, so the new one must be a
    // different object. Null is allowed and just removes the section.
    delete m_publishingSection;
    m_publishingSection = section;
    // Gives the section its owner right away. Without access refresh() would not add it to the
    // layout, and it would be left without a parent.
    if (section)
        section->setParent(m_content->parentWidget());
    refresh();
}

namespace {

// The yellow line that asks for a restart, as wide as the card.
QWidget* restartHintBox(const QString& text)
{
    // The cast relies on messageBox() making a QLabel. The object name and the size policy set
    // there are then replaced.
    auto* hint = static_cast<QLabel*>(messageBox(text, QStringLiteral("rgba(255,204,0,0.92)"),
                                                 QStringLiteral("rgba(255,204,0,0.1)")));
    hint->setObjectName(QStringLiteral("restartHint"));
    hint->setWordWrap(true);
    // messageBox() holds its label to the width of its text; Preferred lets this one fill the card
    // and wrap within it.
    hint->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return hint;
}

// The running version, the newest release and the last check, side by side.
QHBoxLayout* metricsRow(const FramboltAppVersion& running, bool restartPending,
                        const std::optional<FramboltAppRelease>& latest,
                        const std::optional<QDateTime>& lastCheck, const QDateTime& now)
{
    // The three cards share the width through equal stretch factors. They have no parent until the
    // row is added to the hero card's column, which then adopts them.
    auto* metrics = new QHBoxLayout;
    metrics->setSpacing(12);
    metrics->addWidget(metricCard(QStringLiteral("Current"), runningLabel(running),
                                  restartPending ? QStringLiteral("Running until a restart")
                                                 : QStringLiteral("Installed on this computer")),
                       1);
    metrics->addWidget(
        metricCard(QStringLiteral("Latest"),
                   latest ? releaseLabel(*latest) : QStringLiteral("No releases yet"),
                   latestReleaseDetail(latest, now)),
        1);
    metrics->addWidget(metricCard(QStringLiteral("Last check"),
                                  lastUpdateCheckValue(lastCheck, now),
                                  QStringLiteral("Manual and at start")),
                       1);
    return metrics;
}

} // namespace

QWidget* UpdatesWindow::heroCard()
{
    // A copy, because it may be cleared below without touching the model.
    std::optional<FramboltAppRelease> available = m_updates.availableUpdateRelease();
    // An unset command and an unreadable version both come out as "not known", which means no
    // restart hint and no change to the offer.
    const std::optional<FramboltAppVersion> installed =
        m_commands.installedVersion ? m_commands.installedVersion() : std::nullopt;
    const QString restart = restartHint(m_updates.currentAppVersion(), installed);
    // A release whose files are installed already waits for a restart, not for an update (nor
    // for the check's "ready to install").
    const bool installedAvailable =
        available && installed &&
        *installed == FramboltAppVersion{available->version, available->buildNumber};
    // Example: build 19 runs, build 20 is on disk and build 20 is on offer. Clearing the offer
    // removes the "Update now" button and the highlight, and the restart hint takes their place.
    if (installedAvailable)
        available.reset();
    // Not affected by the clearing above, so the "Latest" card still names a release that waits
    // for a restart.
    const std::optional<FramboltAppRelease>& latest = m_updates.latestPublishedRelease();
    // Read once per rebuild, and no signal is connected for it here: when an installation starts
    // or ends without a model change, someone must call refresh() for the buttons to follow.
    const bool installing = m_commands.isInstallingUpdate && m_commands.isInstallingUpdate();
    const bool busy = installing || m_check.isCheckingForUpdates();
    const QDateTime now = QDateTime::currentDateTimeUtc();

    QWidget* hero = card(QStringLiteral("heroCard"));
    auto* column = new QVBoxLayout(hero);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);

    auto* top = new QHBoxLayout;
    auto* heading = new QVBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(label(QStringLiteral("App Updates"),
                             QStringLiteral("color: white; font-weight: 600; font-size: 20px;")));
    const bool packageManaged = m_commands.isPackageManaged && m_commands.isPackageManaged();
    auto* subtitle = label(updatesHeroSubtitle(available, packageManaged),
                           QStringLiteral("color: rgba(255,255,255,0.66); font-size: 12px;"), true);
    subtitle->setObjectName(QStringLiteral("heroSubtitle"));
    heading->addWidget(subtitle);
    top->addLayout(heading, 1);
    top->addSpacing(16);
    auto* checkButton = new QPushButton(QStringLiteral("Check for updates"));
    checkButton->setObjectName(QStringLiteral("checkForUpdatesButton"));
    checkButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgba(255,255,255,0.08); color: white; border: 1px solid "
        "rgba(255,255,255,0.18); border-radius: 6px; padding: 5px 12px; } "
        "QPushButton:disabled { color: rgba(255,255,255,0.4); }"));
    // A running check or installation disables both buttons, so neither can be started on top of
    // the other from here.
    checkButton->setEnabled(!busy);
    connect(checkButton, &QPushButton::clicked, this, [this] {
        if (m_commands.checkForUpdates)
            m_commands.checkForUpdates();
    });
    top->addWidget(checkButton, 0, Qt::AlignTop);
    if (available) {
        auto* install = new QPushButton(installing ? QStringLiteral("Installing...")
                                                   : QStringLiteral("Update now"));
        install->setObjectName(QStringLiteral("updateNowButton"));
        install->setStyleSheet(QStringLiteral("QPushButton { background: #5856d6; color: white; "
                                              "border-radius: 6px; padding: 5px 12px; } "
                                              "QPushButton:disabled { background: #3d3c8f; "
                                              "color: rgba(255,255,255,0.6); }"));
        // Unlike the check button, this one is also greyed out when its command is unset.
        install->setEnabled(!busy && m_commands.installAvailableUpdate != nullptr);
        connect(install, &QPushButton::clicked, this, [this] {
            if (m_commands.installAvailableUpdate)
                m_commands.installAvailableUpdate();
        });
        top->addWidget(install, 0, Qt::AlignTop);
    }
    column->addLayout(top);

    // The restart text doubles as the flag that turns the "Current" card's detail into "Running
    // until a restart".
    column->addLayout(metricsRow(m_updates.currentAppVersion(), !restart.isEmpty(), latest,
                                 m_check.lastUpdateCheckDate(), now));
    if (!restart.isEmpty())
        column->addWidget(restartHintBox(restart));
    // Exactly one of three boxes appears: the highlight for a release on offer, a neutral note
    // when nothing has been published, or the green note otherwise. The last case includes an
    // offer that was cleared above.
    if (available)
        column->addWidget(releaseHighlight(*available));
    else if (!latest)
        column->addWidget(messageBox(QStringLiteral("No Frambolt releases have been published "
                                                    "yet."),
                                     QStringLiteral("rgba(255,255,255,0.72)"),
                                     QStringLiteral("rgba(255,255,255,0.06)")),
                          0, Qt::AlignLeft);
    else
        column->addWidget(messageBox(QStringLiteral("Frambolt is already on the latest "
                                                    "published release."),
                                     QStringLiteral("rgba(52,199,89,0.9)"),
                                     QStringLiteral("rgba(52,199,89,0.1)")),
                          0, Qt::AlignLeft);

    // Once the offered release is found on disk, a success message is held back, as it may still
    // speak of installing. An error is shown in either case, provided it has text.
    if (const auto& status = m_check.statusMessage();
        status && !status->isEmpty() && !(installedAvailable && !m_check.statusIsError()))
        column->addWidget(statusBanner(*status, m_check.statusIsError()));
    return hero;
}

QWidget* UpdatesWindow::changelogCard()
{
    QWidget* history = card(QStringLiteral("changelogCard"));
    auto* column = new QVBoxLayout(history);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    column->addWidget(label(QStringLiteral("Changelog"),
                            QStringLiteral("color: white; font-weight: 600; font-size: 15px;")));
    const std::vector<FramboltAppRelease>& releases = m_updates.recentAppReleases();
    // With no releases the card ends after this one line.
    if (releases.empty()) {
        column->addWidget(label(QStringLiteral("Published releases will appear here after the "
                                               "first upload."),
                                QStringLiteral("color: rgba(255,255,255,0.58);"), true));
        return history;
    }
    const std::optional<FramboltAppRelease>& latest = m_updates.latestPublishedRelease();
    // Entries follow the model's order and stop after six; nothing is sorted here.
    for (size_t i = 0; i < releases.size() && i < kShownReleases; ++i) {
        const FramboltAppRelease& release = releases[i];
        auto* entry = new QWidget;
        entry->setObjectName(QStringLiteral("changelogEntry"));
        entry->setAttribute(Qt::WA_StyledBackground);
        entry->setStyleSheet(QStringLiteral("#changelogEntry { background: transparent; "
                                            "border-bottom: 1px solid rgba(255,255,255,0.08); }"));
        auto* rows = new QVBoxLayout(entry);
        rows->setContentsMargins(0, 10, 0, 10);
        rows->setSpacing(8);
        auto* head = new QHBoxLayout;
        head->setSpacing(10);
        head->addWidget(label(releaseLabel(release),
                              QStringLiteral("color: white; font-weight: 600; font-size: 14px;")));
        // The badge goes by id, not by position, so it does not depend on the newest release being
        // first in the list. Without a known latest release no entry has it.
        if (latest && latest->id == release.id)
            head->addWidget(
                capsule(QStringLiteral("Latest"), QStringLiteral("rgba(88,86,214,0.86)")));
        head->addStretch(1);
        head->addWidget(label(publishedText(release),
                              QStringLiteral("color: rgba(255,255,255,0.52); font-size: 11px;")));
        rows->addLayout(head);
        if (release.title && !release.title->isEmpty())
            rows->addWidget(label(*release.title,
                                  QStringLiteral("color: rgba(255,255,255,0.88); "
                                                 "font-weight: 600;"),
                                  true));
        const QStringList lines = release.changelogLines();
        // The empty case is caught here because changelogRows() would add only a blank box,
        // leaving a gap with no explanation.
        if (!lines.isEmpty())
            rows->addWidget(changelogRows(lines, 0.42, 0.78));
        else
            rows->addWidget(label(QStringLiteral("No changelog notes were published for this "
                                                 "release."),
                                  QStringLiteral("color: rgba(255,255,255,0.56);"), true));
        if (const QString footer = releaseFooter(release); !footer.isEmpty())
            rows->addWidget(label(footer, QStringLiteral("color: rgba(255,255,255,0.44); "
                                                         "font-size: 11px;")));
        column->addWidget(entry);
    }
    // The card has no parent yet, and neither has the hero card; refresh() gives them one by
    // adding them to the content layout.
    return history;
}

} // namespace frambolt
