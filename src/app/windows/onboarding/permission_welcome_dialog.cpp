/*
 * Builds the welcome window once, in the constructor: a masked screen widget holds three animated
 * layers and, above them, the content with badge, texts, cards and buttons, while paintEvent()
 * draws the device frame around it. Clicks go to the permissions flow, and its permissionsChanged
 * signal comes back through renderCards(), which updates the existing cards. Each show restarts
 * the artwork cycle, hides the content and reveals it step by step on the next pass of the event
 * loop. Pressing "Done" or Return runs the close callback.
 */
#include "app/windows/onboarding/permission_welcome_dialog.h"

#include "app/flows/permissions/permissions_flow.h"
#include "app/windows/onboarding/welcome_screen_painter.h"

#include "app/flows/onboarding/canvas_geometry.h"
#include "app/windows/onboarding/glass_button.h"
#include "app/windows/onboarding/layer_repaints.h"
#include "app/windows/onboarding/logo_badge.h"
#include "app/windows/onboarding/onboarding_artwork.h"
#include "app/windows/onboarding/permission_card.h"
#include "app/windows/onboarding/stagger_reveal.h"
#include "app/windows/onboarding/welcome_screen_layers.h"
#include "core/main_thread_check.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace frambolt {

namespace {

const QColor kShellColor = QColor::fromRgbF(0.055f, 0.055f, 0.07f);
const QColor kBezelColor = QColor::fromRgbF(0.025f, 0.025f, 0.03f);
const QColor kGlassStroke = QColor::fromRgbF(1, 1, 1, 0.1f);
const QColor kButtonFill = QColor::fromRgbF(0, 0, 0, 0.16f);
constexpr int kContentWidth = 560;
constexpr double kOuterCornerRadius = 16;
constexpr int kShellInset = 36;
constexpr int kBezelInset = 10;
constexpr int kScreenInset = 10;
constexpr double kBezelCornerRadius = 20;
constexpr double kScreenCornerRadius = 10;
constexpr int kScreenContentPadding = 22;

// The screen's bottom layer: black at 0.14.
class ScreenBase : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintWelcomeScreenBase(p, size());
    }
};

QLabel* centredText(const QString& content, int pixelSize, QFont::Weight weight, double opacity,
                    QWidget* parent)
{
    auto* label = new QLabel(content, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // Opacity becomes a whole-number alpha: 0.94 gives 240.
    label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,%1); background: transparent;")
                             .arg(int(std::round(opacity * 255))));
    return label;
}

} // namespace

// The flow is kept by reference and used by the buttons and event handlers, so it must outlive
// this window.
PermissionWelcomeDialog::PermissionWelcomeDialog(PermissionsFlow& permissions,
                                                 std::function<void(bool)> onClose, QWidget* parent,
                                                 std::optional<std::vector<QImage>> artworks)
    : QWidget(parent), m_permissions(permissions), m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("frambolt.permissionWelcome"));
    setFixedSize(980, 760);
    setFocusPolicy(Qt::StrongFocus);
    // Without a translucent background the area outside the rounded corners would be painted as an
    // opaque rectangle.
    setAttribute(Qt::WA_TranslucentBackground);

    // The edge is 46 on each side, which leaves 980 − 92 = 888 by 760 − 92 = 668. screenSize()
    // states the same numbers as constants, so a change to the window size or an inset must be
    // made there too.
    const int edge = kShellInset + kScreenInset;
    auto* screen = new ScreenBase(this);
    screen->setGeometry(edge, edge, width() - 2 * edge, height() - 2 * edge);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(screen->rect()), kScreenCornerRadius, kScreenCornerRadius);
    // The mask on the parent also clips its children, so the rectangular layers need no rounding
    // of their own.
    screen->setMask(QRegion(clip.toFillPolygon().toPolygon()));

    // The layers overlap, so each repaint of one repaints all: they repaint through one
    // pacer, once per frame.
    auto* repaints = new LayerRepaints(*screen);
    // Siblings stack in order of creation, so backdrop, atmosphere, artifacts and content must be
    // created in this order. An `artworks` that is given but empty is still used as given; only an
    // absent one falls back to the shipped pictures.
    m_backdrop = new PermissionWelcomeArtworkBackdrop(
        artworks ? std::move(*artworks) : OnboardingArtwork::permissionWelcomeArtworks(), screen,
        repaints);
    m_atmosphere = new PermissionWelcomeAtmosphereOverlay(QColor::fromRgbF(0.01f, 0.03f, 0.08f),
                                                          screen, repaints);
    m_artifacts = new PermissionWelcomeArtifacts(screen, repaints);
    QWidget* content = buildContent(screen);
    // No layout manages the layers; sizing them once is enough because the window's size is fixed.
    for (QWidget* layer : {static_cast<QWidget*>(m_backdrop), static_cast<QWidget*>(m_atmosphere),
                           static_cast<QWidget*>(m_artifacts), content})
        layer->setGeometry(screen->rect());

    connect(&m_permissions, &PermissionsFlow::permissionsChanged, this,
            &PermissionWelcomeDialog::renderCards);
    // Coming back from wherever the user granted a permission picks the change up.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                // The visibility test spares a permission check each time the application is
                // activated while this window is hidden.
                if (state == Qt::ApplicationActive && isVisible())
                    m_permissions.refreshPermissionSnapshot();
            });
    renderCards();
}

// Creates the widgets and registers each one's entrance, then arranges them in nested layouts:
// badge and words, the card column, and the footer. It also fills m_cards and m_reveals, which
// renderCards() and showEvent() rely on.
QWidget* PermissionWelcomeDialog::buildContent(QWidget* screen)
{
    auto* content = new QWidget(screen);
    auto reveal = [this](QWidget* widget, long long index, double yOffset) {
        m_reveals.push_back(new StaggerRevealModifier(*widget, index, yOffset));
        // Shown until the window appears, which replays the entrance from hidden.
        m_reveals.back()->jumpTo(true);
    };

    auto* badge = new FramboltLogoBadge(content);
    auto* title =
        centredText(QStringLiteral("Welcome to Frambolt"), 34, QFont::Medium, 0.94, content);
    auto* subtitle = centredText(
        QStringLiteral("Enable the permissions Frambolt needs before capturing your screen."), 14,
        QFont::Normal, 0.82, content);
    // Wrapped text needs its full height: a centred column would squeeze it.
    title->setWordWrap(false);
    subtitle->setFixedWidth(470);
    subtitle->ensurePolished();
    subtitle->setMinimumHeight(subtitle->heightForWidth(470));
    // The second argument is the place in the entrance order: badge, title and subtitle take 0 to
    // 2, cards start at 3 and the buttons follow. With two cards that gives cards 3 and 4 and
    // buttons 5, 6 and 7.
    reveal(badge, 0, 18);
    reveal(title, 1, 22);
    reveal(subtitle, 2, 22);
    auto* top = new QVBoxLayout;
    top->setSpacing(18);
    top->addWidget(badge, 0, Qt::AlignHCenter);
    auto* words = new QVBoxLayout;
    words->setSpacing(10);
    words->addWidget(title, 0, Qt::AlignHCenter);
    words->addWidget(subtitle, 0, Qt::AlignHCenter);
    top->addLayout(words);

    auto* cardColumn = new QVBoxLayout;
    cardColumn->setSpacing(12);
    const auto steps = permissionSteps(m_permissions.permissions());
    for (std::size_t k = 0; k < steps.size(); ++k) {
        // Copied into a local so the click handler can hold it by value; `steps` is gone by the
        // time a button is pressed.
        const PermissionSettingsDestination destination = steps[k].destination;
        auto* card = new PermissionCard(
            steps[k], [this, destination] { m_permissions.requestPermission(destination); },
            content);
        card->setFixedWidth(kContentWidth);
        // A card's index here equals its step's index in permissionSteps(), which is how
        // renderCards() finds it again.
        m_cards.push_back(card);
        reveal(card, (long long)k + 3, 24);
        cardColumn->addWidget(card, 0, Qt::AlignHCenter);
    }

    const GlassButtonStyle secondary{kButtonFill, kGlassStroke, Qt::white};
    m_refresh = new GlassButton(QStringLiteral("Refresh Permissions"), secondary, content);
    m_reset = new GlassButton(QStringLiteral("Reset Permissions"), secondary, content);
    m_done = new GlassButton(QStringLiteral("Done"),
                             {QColor::fromRgbF(1, 1, 1, 0.92f), QColor::fromRgbF(1, 1, 1, 0.1f),
                              QColor::fromRgbF(0, 0, 0, 0.86f)},
                             content);
    const auto n = (long long)steps.size();
    reveal(m_refresh, n + 3, 20);
    reveal(m_reset, n + 4, 20);
    reveal(m_done, n + 5, 20);
    // The host widget gives the footer the same fixed width as the cards, so their edges line up.
    // Adding the buttons to its layout also makes them its children instead of children of
    // `content`.
    auto* footerHost = new QWidget(content);
    footerHost->setFixedWidth(kContentWidth);
    auto* footer = new QHBoxLayout(footerHost);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(14);
    footer->addWidget(m_refresh);
    footer->addWidget(m_reset);
    // The stretch pushes "Done" to the right edge, and the fixed spacing after it keeps a gap even
    // if the other labels grow.
    footer->addStretch(1);
    footer->addSpacing(16);
    footer->addWidget(m_done);

    // This button calls requestPermissions(), whereas returning to the application only calls
    // refreshPermissionSnapshot().
    connect(m_refresh, &QAbstractButton::clicked, this,
            [this] { m_permissions.requestPermissions(); });
    connect(m_reset, &QAbstractButton::clicked, this,
            [this] { m_permissions.resetPrivacyPermissions(); });
    connect(m_done, &QAbstractButton::clicked, this, &PermissionWelcomeDialog::done);

    auto* stack = new QVBoxLayout;
    stack->setSpacing(26);
    stack->addLayout(top);
    stack->addLayout(cardColumn);
    stack->addWidget(footerHost, 0, Qt::AlignHCenter);
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(kScreenContentPadding, kScreenContentPadding, kScreenContentPadding,
                              kScreenContentPadding);
    outer->setSpacing(0);
    // Equal stretches above and below keep the whole stack centred vertically.
    outer->addStretch(1);
    outer->addLayout(stack);
    outer->addStretch(1);
    return content;
}

std::vector<QWidget*> PermissionWelcomeDialog::animatedLayers() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {m_backdrop, m_atmosphere, m_artifacts};
}

void PermissionWelcomeDialog::renderCards()
{
    const auto steps = permissionSteps(m_permissions.permissions());
    // Only the state is taken from the rebuilt steps; titles, texts and click handlers stay as
    // created. The second bound keeps the index inside m_cards should the lists ever differ in
    // length.
    for (std::size_t k = 0; k < steps.size() && k < m_cards.size(); ++k)
        m_cards[k]->setState(steps[k].state);
}

// Shared by the "Done" button and the Return key. It does not hide the window, which is left to
// the callback; with an empty callback nothing happens.
void PermissionWelcomeDialog::done()
{
    if (m_onClose)
        m_onClose(true);
}

void PermissionWelcomeDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Every appearance restarts the artwork cycle and replays the entrance.
    m_cycleOrigin = onboardingSecondsNow();
    m_backdrop->setCycleOrigin(m_cycleOrigin);
    for (StaggerRevealModifier* reveal : m_reveals)
        reveal->jumpTo(false);
    // Focus on the window itself, not on a button, lets keyPressEvent() receive Return directly.
    setFocus(Qt::OtherFocusReason);
    QPointer<PermissionWelcomeDialog> self(this);
    // The zero timer lets the current event finish before the entrance starts. Passing `this` as
    // context drops the call if the window is destroyed, and the isVisible() test covers a window
    // hidden again before the timer fires.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isVisible())
            return;
        for (StaggerRevealModifier* reveal : self->m_reveals)
            reveal->setVisible(true);
        self->m_permissions.refreshPermissionSnapshotRecoveringKnownGrants();
    });
}

void PermissionWelcomeDialog::keyPressEvent(QKeyEvent* event)
{
    // Return is the default action: "Done".
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        // Auto-repeats fail the test above, so holding the key down runs the callback once.
        event->accept();
        done();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Paints only the frame, from the outside in: window material, a darkening gradient with an
// outline, the shell and the bezel. The screen and its layers are child widgets and are painted on
// top afterwards.
void PermissionWelcomeDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath base;
    base.addRoundedRect(frame, kOuterCornerRadius, kOuterCornerRadius);
    // The translucent dark material stands in for a live blur, which X11 does not offer.
    p.fillPath(base, QColor::fromRgbF(0.09f, 0.09f, 0.11f, 0.92f));
    QLinearGradient dim(frame.topLeft(), frame.bottomRight());
    dim.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.24f));
    dim.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.312f));
    p.fillPath(base, dim);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.1f), 1));
    p.drawPath(base);

    const QRectF shell =
        QRectF(rect()).adjusted(kShellInset, kShellInset, -kShellInset, -kShellInset);
    QPainterPath body;
    body.addRoundedRect(shell, kOuterCornerRadius, kOuterCornerRadius);
    QColor shellTint = kShellColor;
    shellTint.setAlphaF(0.98f);
    QLinearGradient shellFill(shell.topLeft(), shell.bottomRight());
    shellFill.setColorAt(0, shellTint);
    shellFill.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.94f));
    // The painter's opacity multiplies the gradient's own: 0.98 becomes about 0.71 at the top left
    // and 0.94 about 0.68 at the bottom right. It must return to 1 afterwards, or the bezel would
    // turn translucent too.
    p.setOpacity(0.72);
    p.fillPath(body, shellFill);
    p.setOpacity(1);
    QPainterPath bezel;
    bezel.addRoundedRect(shell.adjusted(kBezelInset, kBezelInset, -kBezelInset, -kBezelInset),
                         kBezelCornerRadius, kBezelCornerRadius);
    // Insets of 36 and 10 put the bezel on the same rectangle as the screen widget, so it forms
    // the dark ground beneath the screen. Changing kBezelInset or kScreenInset alone would pull
    // the two apart.
    p.fillPath(bezel, kBezelColor);
}

} // namespace frambolt
