/*
 * Lets an administrator draft a release, choose its files, import a signing key and publish. The
 * constructor builds the widgets and leaves the draft empty; seedDraft then computes a suggestion
 * on a pool thread and applyTemplate writes it into the fields on the main thread. Publishing and
 * feed regeneration go to ReleasePublishing and report back through callbacks that guard against
 * the form having been destroyed. Button states, asset rows and the status banner are all derived
 * in updateState, so code that changes the paths, the flags or the status has to end in a call to
 * it.
 */
#include "app/windows/updates/publishing/release_publishing_form.h"

#include "core/main_thread_check.h"
#include "core/thread_hand_off.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QThreadPool>

namespace frambolt {

namespace {

// Bare declarations without a selector, so that the same look can be wrapped in "QLineEdit { ...
// }" or "QPlainTextEdit { ... }" by the callers.
const QString fieldStyle = QStringLiteral(
    "background: rgba(255,255,255,0.06); border: 1px solid rgba(255,255,255,0.1); "
    "border-radius: 12px; color: white; font-size: 12.5px; font-weight: 500; padding: 8px 12px;");

QLabel* text(const QString& content, const QString& style, bool wraps = false)
{
    auto* label = new QLabel(content);
    // Plain text keeps Qt from guessing the format, so a file name or error message containing
    // "<b>" is shown literally. The setting stays with the label when updateState changes its text
    // later.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wraps);
    // Transparent unless the style gives its own background (the "Admin" capsule).
    label->setStyleSheet(QStringLiteral("QLabel { background: transparent; %1 }").arg(style));
    return label;
}

QLabel* fieldLabel(const QString& content)
{
    return text(content, QStringLiteral("color: rgba(255,255,255,0.76); font-size: 12px; "
                                        "font-weight: 600;"));
}

// Adding the field to the box's layout makes the box its parent, so the member pointers to these
// fields are not owners and need no delete.
QWidget* labelledField(const QString& title, QLineEdit* field, const QString& placeholder)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(fieldLabel(title));
    field->setPlaceholderText(placeholder);
    field->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(fieldStyle));
    column->addWidget(field);
    return box;
}

// The fill applies to the enabled state only. A disabled button takes the background of the second
// rule, so the purple publish button turns grey while it cannot be used.
QString buttonStyle(const QString& fill)
{
    return QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid "
                          "rgba(255,255,255,0.16); border-radius: 8px; padding: 7px 14px; "
                          "font-weight: 600; } QPushButton:disabled { color: "
                          "rgba(255,255,255,0.45); background: rgba(255,255,255,0.05); }")
        .arg(fill);
}

// The card's title, what it does, and the admin badge.
QHBoxLayout* cardHeader()
{
    auto* header = new QHBoxLayout;
    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(text(QStringLiteral("Admin Release Publishing"),
                            QStringLiteral("color: white; font-size: 15px; font-weight: 600;")));
    heading->addWidget(
        text(QStringLiteral("Sign the packaged Frambolt release from dist, upload it "
                            "with its Debian package, publish its changelog and "
                            "regenerate the update feed."),
             QStringLiteral("color: rgba(255,255,255,0.6); font-size: 12.5px;"), true));
    // The stretch of 1 gives the spare width to the heading, which lets its description wrap while
    // the badge keeps its natural size.
    header->addLayout(heading, 1);
    header->addSpacing(16);
    auto* admin = text(QStringLiteral("Admin"),
                       QStringLiteral("color: white; font-size: 11px; font-weight: 600; "
                                      "background: rgba(255,149,0,0.82); border-radius: 9px; "
                                      "padding: 2px 9px;"));
    header->addWidget(admin, 0, Qt::AlignTop);
    return header;
}

} // namespace

// The publishing object is held by reference and must outlive the form. Each command may be left
// empty: the methods below test a command before calling it.
ReleasePublishingForm::ReleasePublishingForm(ReleasePublishing& publishing,
                                             ReleasePublishingFormCommands commands,
                                             QWidget* parent)
    : QWidget(parent), m_publishing(publishing), m_commands(std::move(commands))
{
    setObjectName(QStringLiteral("releasePublishingCard"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the border and background to the card itself; without it the child
    // widgets would take them on as well.
    setStyleSheet(
        QStringLiteral("#releasePublishingCard { background: rgba(255,255,255,0.04); "
                       "border: 1px solid rgba(255,255,255,0.08); border-radius: 16px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    column->addLayout(cardHeader());
    addDraftFields(column);
    addAssetRows(column);
    addActions(column);
    m_status = text({}, {}, true);
    m_status->setObjectName(QStringLiteral("publishStatusBanner"));
    column->addWidget(m_status);

    // Connected after all the builders have run, because updateState dereferences widgets from
    // each of them. The changelog is watched since its being empty or not decides whether the
    // reset button shows.
    connect(m_changelog, &QPlainTextEdit::textChanged, this, &ReleasePublishingForm::updateState);
    connect(&m_publishing, &ReleasePublishing::publishingChanged, this,
            &ReleasePublishingForm::updateState);
    updateState();
}

// The example version and build are placeholders, not values: until a template or the user fills
// the fields, their text is empty and publish would send it so.
void ReleasePublishingForm::addDraftFields(QVBoxLayout* column)
{
    m_version = new QLineEdit;
    m_version->setObjectName(QStringLiteral("releaseVersionField"));
    m_build = new QLineEdit;
    m_build->setObjectName(QStringLiteral("releaseBuildField"));
    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(12);
    numbers->addWidget(
        labelledField(QStringLiteral("Version"), m_version, QStringLiteral("0.2.4")));
    numbers->addWidget(labelledField(QStringLiteral("Build"), m_build, QStringLiteral("42")));
    column->addLayout(numbers);
    m_headline = new QLineEdit;
    m_headline->setObjectName(QStringLiteral("releaseHeadlineField"));
    column->addWidget(labelledField(QStringLiteral("Headline"), m_headline,
                                    QStringLiteral("Optional release title")));

    column->addWidget(fieldLabel(QStringLiteral("Changelog")));
    m_changelog = new QPlainTextEdit;
    m_changelog->setObjectName(QStringLiteral("releaseChangelogEditor"));
    m_changelog->setMinimumHeight(128);
    m_changelog->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(fieldStyle));
    column->addWidget(m_changelog);
    column->addWidget(text(QStringLiteral("Use one line per note, or paste markdown-style bullets. "
                                          "These notes are shown in the updater UI."),
                           QStringLiteral("color: rgba(255,255,255,0.48); font-size: 11.5px;"),
                           true));
}

// The asset button and the rows are created without text; updateState words them according to the
// chosen paths and the presence of a key.
void ReleasePublishingForm::addAssetRows(QVBoxLayout* column)
{
    column->addWidget(fieldLabel(QStringLiteral("Release assets")));
    auto* assets = new QHBoxLayout;
    assets->setSpacing(10);
    m_assetButton = new QPushButton;
    m_assetButton->setObjectName(QStringLiteral("releaseAssetButton"));
    m_assetButton->setStyleSheet(buttonStyle(QStringLiteral("rgba(255,255,255,0.08)")));
    connect(m_assetButton, &QPushButton::clicked, this, &ReleasePublishingForm::chooseAsset);
    assets->addWidget(m_assetButton);
    assets->addStretch(1);
    column->addLayout(assets);
    const QString rowStyle =
        QStringLiteral("color: rgba(255,255,255,0.82); font-size: 12.5px; font-weight: 500;");
    m_assetRow = text({}, rowStyle, true);
    m_assetRow->setObjectName(QStringLiteral("releaseAssetRow"));
    m_packageRow = text({}, rowStyle, true);
    m_packageRow->setObjectName(QStringLiteral("releasePackageRow"));
    column->addWidget(m_assetRow);
    column->addWidget(m_packageRow);

    auto* key = new QHBoxLayout;
    key->setSpacing(10);
    m_keyState = text({}, rowStyle, true);
    m_keyState->setObjectName(QStringLiteral("signingKeyState"));
    m_keyButton = new QPushButton(QStringLiteral("Import Signing Key..."));
    m_keyButton->setObjectName(QStringLiteral("importSigningKeyButton"));
    m_keyButton->setStyleSheet(buttonStyle(QStringLiteral("rgba(255,255,255,0.08)")));
    connect(m_keyButton, &QPushButton::clicked, this, &ReleasePublishingForm::importSigningKey);
    // The key state takes the stretch and may wrap, so a narrow card squeezes the sentence and not
    // the button.
    key->addWidget(m_keyState, 1);
    key->addWidget(m_keyButton);
    column->addLayout(key);
}

// Builds the three actions in one row. The publish button gets its caption from updateState, which
// also hides the reset and regenerate buttons while they have nothing to act on.
void ReleasePublishingForm::addActions(QVBoxLayout* column)
{
    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    m_publishButton = new QPushButton;
    m_publishButton->setObjectName(QStringLiteral("publishReleaseButton"));
    m_publishButton->setStyleSheet(buttonStyle(QStringLiteral("#5856d6")));
    connect(m_publishButton, &QPushButton::clicked, this, &ReleasePublishingForm::publish);
    m_resetButton = new QPushButton(QStringLiteral("Reset Draft"));
    m_resetButton->setObjectName(QStringLiteral("resetDraftButton"));
    m_resetButton->setStyleSheet(buttonStyle(QStringLiteral("rgba(255,255,255,0.08)")));
    connect(m_resetButton, &QPushButton::clicked, this, &ReleasePublishingForm::resetDraft);
    m_regenerateButton = new QPushButton(QStringLiteral("Regenerate feed"));
    m_regenerateButton->setObjectName(QStringLiteral("regenerateFeedButton"));
    m_regenerateButton->setStyleSheet(buttonStyle(QStringLiteral("rgba(255,149,0,0.5)")));
    connect(m_regenerateButton, &QPushButton::clicked, this,
            &ReleasePublishingForm::regenerateFeed);
    actions->addWidget(m_publishButton);
    actions->addWidget(m_resetButton);
    actions->addWidget(m_regenerateButton);
    actions->addStretch(1);
    column->addLayout(actions);
}

// Asks for a suggested draft without blocking the window. Every call takes a new generation
// number, and a result is used only if its number is still the latest. If request 1 is running
// when choosing an asset starts request 2, the result of 1 is discarded even when it arrives last.
// Without a suggest command nothing happens, and seeded is not emitted.
void ReleasePublishingForm::seedDraft(std::optional<QString> preferredAsset)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_commands.suggest)
        return;
    m_seeding = true;
    const int generation = ++m_seedGeneration;
    // As a child of the form, the watcher dies with it, so a suggestion that finishes after the
    // form is gone reaches nobody.
    auto* watcher = new QFutureWatcher<ReleasePublishingTemplate>(this);
    connect(watcher, &QFutureWatcher<ReleasePublishingTemplate>::finished, this,
            [this, watcher, generation] {
                // Deletion is deferred because this runs inside the watcher's own signal and its
                // result is still read below. It comes before the generation check so that
                // outdated watchers are removed too.
                watcher->deleteLater();
                // Only the newest request fills the form.
                if (generation != m_seedGeneration)
                    return;
                // An outdated result returns before this line, so m_seeding stays true until the
                // newest request has finished.
                m_seeding = false;
                applyTemplate(watcher->result());
                emit seeded();
            });
    // The future is set after the connection so that a quick job cannot finish unnoticed. The job
    // holds copies of the command and the path and does not touch the form, but the command itself
    // must be able to run off the main thread.
    watcher->setFuture(
        runOnPool(*QThreadPool::globalInstance(), [suggest = m_commands.suggest, preferredAsset] {
            return suggest(preferredAsset);
        }));
}

// Replaces the whole draft, including text typed while the suggestion was being computed.
void ReleasePublishingForm::applyTemplate(const ReleasePublishingTemplate& draft)
{
    m_version->setText(draft.version);
    m_build->setText(QString::number(draft.buildNumber));
    m_headline->setText(draft.headline);
    m_changelog->setPlainText(draft.changelog);
    m_assetPath = draft.assetPath;
    m_packagePath = draft.packagePath;
    // Still needed although setPlainText can trigger updateState through textChanged: that happens
    // before the two paths are assigned, so the asset rows would keep showing the old files.
    updateState();
}

void ReleasePublishingForm::chooseAsset()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_commands.chooseAsset)
        return;
    // The chooser returns nothing when no choice is made, and the draft then stays as it was.
    const auto chosen = m_commands.chooseAsset();
    if (!chosen)
        return;
    m_assetPath = chosen;
    // The package was matched to the previous asset, so it is dropped at once; the template
    // requested below brings the one that goes with the new choice.
    m_packagePath.reset();
    updateState();
    seedDraft(chosen);
}

// Empties the draft and then asks for a fresh suggestion with no preferred asset. The version and
// build are not cleared here; they keep their text until the template overwrites them.
void ReleasePublishingForm::resetDraft()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_assetPath.reset();
    m_packagePath.reset();
    m_headline->clear();
    m_changelog->clear();
    // Cleared before setStatus, whose updateState then hides the regenerate button.
    m_feedNeedsRegeneration = false;
    setStatus({}, false);
    seedDraft();
}

// Takes a snapshot of the fields, so edits made during the upload do not alter the release being
// sent. The build goes along as typed text; this method checks none of the values, and a refusal
// comes back through the result.
void ReleasePublishingForm::publish()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    setStatus({}, false);
    ReleasePublishingInput input{m_version->text(),          m_build->text(), m_headline->text(),
                                 m_changelog->toPlainText(), m_assetPath,     m_packagePath};
    // The guarded pointer covers a form closed while publishing is still running; the callback
    // then does nothing.
    m_publishing.publish(input, [self = QPointer(this)](ReleasePublishingResult result) {
        if (!self)
            return;
        // A failure leaves the fields and paths alone, so the same draft can be tried again.
        if (!result) {
            self->setStatus(publishReleaseStatusMessage(result.error()), true);
            return;
        }
        const FramboltAppRelease& release = result->release;
        // Set before either setStatus call, because the updateState inside it shows the regenerate
        // button from this flag.
        self->m_feedNeedsRegeneration = !result->feedRegenerated;
        // A warning accompanies a release that was published, so it uses the error colour yet
        // still goes on to seed the next draft and emit published. Without one, version 0.2.4 and
        // build 42 read "Published Frambolt v0.2.4 (42)."
        if (result->warning)
            self->setStatus(*result->warning, true);
        else
            self->setStatus(QStringLiteral("Published Frambolt v%1 (%2).")
                                .arg(release.version)
                                .arg(release.buildNumber),
                            false);
        self->seedDraft();
        emit self->published();
    });
    updateState();
}

void ReleasePublishingForm::regenerateFeed()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Blocks a second click straight away. Both outcomes below pass through setStatus, whose
    // updateState enables the button again unless a release is being published.
    m_regenerateButton->setEnabled(false);
    m_publishing.regenerateFeed(
        [self = QPointer(this)](std::expected<void, ReleasePublishFailure> result) {
            if (!self)
                return;
            // The flag is left set on failure, so the button stays visible for another attempt.
            if (!result) {
                self->setStatus(publishReleaseStatusMessage(result.error()), true);
                return;
            }
            self->m_feedNeedsRegeneration = false;
            self->setStatus(QStringLiteral("Regenerated the update feed."), false);
        });
}

void ReleasePublishingForm::importSigningKey()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_commands.chooseSigningKeyFile)
        return;
    const auto file = m_commands.chooseSigningKeyFile();
    if (!file)
        return;
    // The import reports its result directly, without a callback. Either branch ends in
    // updateState, which asks for the key again and so rewords the key label and button.
    if (const auto imported = m_publishing.importSigningKey(*file); !imported)
        setStatus(imported.error(), true);
    else
        setStatus(QStringLiteral("Imported the release signing key into the keyring."), false);
}

// An empty message hides the banner, which is how publish and resetDraft clear an earlier outcome.
void ReleasePublishingForm::setStatus(QString message, bool isError)
{
    m_statusMessage = std::move(message);
    m_statusIsError = isError;
    updateState();
}

// Derives every changing widget from the current state, so it can be called at any time and any
// number of times. It also runs on each changelog edit; it must not change the changelog text
// itself, or textChanged would call it again.
void ReleasePublishingForm::updateState()
{
    const bool publishing = m_publishing.isPublishing();
    // A missing command counts as no update being installed.
    const bool installing = m_commands.isInstallingUpdate && m_commands.isInstallingUpdate();
    m_publishButton->setText(publishing ? QStringLiteral("Publishing...")
                                        : QStringLiteral("Upload and Publish"));
    m_publishButton->setEnabled(!publishing && !installing);
    // An asset or some changelog text makes the draft worth resetting; a headline alone does not
    // show the button.
    m_resetButton->setVisible(m_assetPath.has_value() || !m_changelog->toPlainText().isEmpty());
    m_resetButton->setEnabled(!publishing);
    m_assetButton->setText(m_assetPath ? QStringLiteral("Change asset")
                                       : QStringLiteral("Choose archive or installed folder"));
    m_assetButton->setEnabled(!publishing);
    if (m_assetPath) {
        // Whether this is a folder is read from the disk, so a path that no longer exists is
        // labelled as an archive.
        const QFileInfo asset(*m_assetPath);
        m_assetRow->setText((asset.isDir() ? QStringLiteral("Installed folder:  ")
                                           : QStringLiteral("Update archive:  ")) +
                            asset.fileName());
    } else {
        m_assetRow->setText(QStringLiteral("Auto-selects the newest packaged dist archive for "
                                           "in-app updates, with its matching Debian package."));
    }
    m_packageRow->setText(
        m_packagePath ? QStringLiteral("Debian package:  ") + QFileInfo(*m_packagePath).fileName()
                      : QStringLiteral("No matching Debian package was found; the "
                                       "release is published without one."));
    // The sentence about a missing package makes sense only once an asset is chosen, so the row
    // stays hidden until then.
    m_packageRow->setVisible(m_assetPath.has_value());
    const bool hasKey = m_publishing.hasSigningKey();
    m_keyState->setText(hasKey ? QStringLiteral("Signing key: in the keyring")
                               : QStringLiteral("Signing key: not imported yet"));
    m_keyButton->setText(hasKey ? QStringLiteral("Replace Signing Key...")
                                : QStringLiteral("Import Signing Key..."));
    m_regenerateButton->setVisible(m_feedNeedsRegeneration);
    m_regenerateButton->setEnabled(!publishing);
    m_status->setVisible(!m_statusMessage.isEmpty());
    m_status->setText(m_statusMessage);
    // Only the three colour channels vary. The single arg call fills both places marked %1, so an
    // error gives text in rgba(255,69,58,0.95) on a background of rgba(255,69,58,0.12).
    const QString tint =
        m_statusIsError ? QStringLiteral("255,69,58") : QStringLiteral("52,199,89");
    m_status->setStyleSheet(QStringLiteral("QLabel { color: rgba(%1,0.95); background: "
                                           "rgba(%1,0.12); border-radius: 10px; padding: 8px "
                                           "12px; font-size: 12px; }")
                                .arg(tint));
}

} // namespace frambolt
