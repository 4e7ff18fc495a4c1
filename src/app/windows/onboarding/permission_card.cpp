/*
 * Builds one permission card as a row: a text column on the left and, on the right, both an
 * "Authorize" button and an "Authorized" badge, of which setState() shows exactly one.
 * permissionSteps() turns a permission snapshot into the texts and states the cards are made from.
 * A click on the button only runs the callback given to the constructor; the card changes when its
 * owner calls setState() with a new state.
 */
#include "app/windows/onboarding/permission_card.h"

#include "app/windows/onboarding/glass_button.h"
#include "app/services/resource_locator.h"
#include "core/main_thread_check.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace frambolt {

namespace {

const QColor kCardGlassStroke = QColor::fromRgbF(1, 1, 1, 0.1f);
const QColor kCardFill = QColor::fromRgbF(1, 1, 1, 0.1f);
// The badge and the "Authorize" button share this fill and the stroke above, so the two trailing
// controls match.
const QColor kCardButtonFill = QColor::fromRgbF(0, 0, 0, 0.16f);

// The "Authorized" capsule: a check mark and the word, not a button.
class AuthorizedBadge : public QWidget {
public:
    explicit AuthorizedBadge(QWidget* parent) : QWidget(parent)
    {
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(QFont::Medium);
        setFont(f);
        // Without the icon file m_check stays invalid, and paintEvent() draws a plain ring in its
        // place.
        if (const auto url = FramboltResourceLocator::resourceURL(
                QStringLiteral("checkmark.circle.fill"), QStringLiteral("svg"),
                QStringLiteral("icons")))
            m_check.load(url->toLocalFile());
        const QFontMetrics m(font());
        // Left padding, icon, gap, text and right padding: a text 70 wide gives 125, and the
        // height is 42. paintEvent() repeats the 16, 15 and 8, so change them together.
        setFixedSize(16 + 15 + 8 + m.horizontalAdvance(text()) + 16, 12 + 18 + 12);
    }
    static QString text() { return QStringLiteral("Authorized"); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1-point outline on the edge pixels, which keeps it
        // crisp and inside the widget.
        const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath capsule;
        capsule.addRoundedRect(body, body.height() / 2, body.height() / 2);
        p.fillPath(capsule, QColor::fromRgbF(0.12f, 0.12f, 0.14f, 0.35f));
        p.fillPath(capsule, kCardButtonFill);
        p.setPen(QPen(kCardGlassStroke, 1));
        p.drawPath(capsule);
        const QColor ink = QColor::fromRgbF(1, 1, 1, 0.94f);
        const QRectF icon(16, (height() - 15) / 2.0, 15, 15);
        if (m_check.isValid()) {
            // The icon is coloured on an image of its own because SourceIn on the widget's painter
            // would recolour the capsule beneath it too. At 60 pixels it is four times the drawn
            // size, so it stays sharp on dense displays.
            QImage glyph(QSize(60, 60), QImage::Format_ARGB32_Premultiplied);
            glyph.fill(Qt::transparent);
            QPainter g(&glyph);
            m_check.render(&g);
            g.setCompositionMode(QPainter::CompositionMode_SourceIn);
            g.fillRect(glyph.rect(), ink);
            g.end();
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(icon, glyph);
        } else {
            p.setPen(QPen(ink, 1.6));
            p.drawEllipse(icon.adjusted(1, 1, -1, -1));
        }
        p.setPen(ink);
        p.drawText(QRectF(16 + 15 + 8, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft,
                   text());
    }

private:
    QSvgRenderer m_check;
};

QLabel* cardText(const QString& content, int pixelSize, QFont::Weight weight, double opacity,
                 QWidget* parent)
{
    auto* label = new QLabel(content, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    label->setFont(f);
    label->setWordWrap(true);
    // The style sheet is given alpha as a whole number up to 255: an opacity of 0.84 becomes 214.
    label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,%1); background: transparent;")
                             .arg(int(std::round(opacity * 255))));
    return label;
}

} // namespace

// The welcome dialog creates its cards from this list and later matches new states to them by
// index, so the order and the number of entries must not depend on the snapshot.
std::vector<PermissionStepDescriptor> permissionSteps(const PermissionSnapshot& permissions)
{
    return {
        {QStringLiteral("Screen Recording"),
         QStringLiteral("Allows Frambolt to record display output for screenshots and screen "
                        "video."),
         permissions.screen, PermissionSettingsDestination::screenRecording},
        {QStringLiteral("Accessibility"),
         QStringLiteral("Lets Frambolt control capture-related UI flows like window targeting "
                        "and system-level interactions."),
         permissions.accessibility, PermissionSettingsDestination::accessibility},
    };
}

PermissionCard::PermissionCard(const PermissionStepDescriptor& step,
                               std::function<void()> authorize, QWidget* parent)
    : QWidget(parent)
{
    auto* title = cardText(step.title.toUpper(), 11, QFont::Medium, 0.95, this);
    QFont spaced = title->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.8);
    // The spacing has to be set before the height is measured below, since wider text can wrap
    // onto another line.
    title->setFont(spaced);
    auto* subtitle = cardText(step.subtitle, 12, QFont::Normal, 0.84, this);
    // The text column's width is what the card leaves beside its trailing control; wrapped
    // lines keep their full height.
    constexpr int kTextWidth = 560 - 2 * 22 - 18 - 16 - 152;
    // The width comes to 330 = 560 − 44 (side margins) − 18 (row spacing) − 16 (extra gap) − 152
    // (trailing control). The 560 has to agree with the fixed width the dialog gives each card.
    for (QLabel* label : {title, subtitle}) {
        label->setFixedWidth(kTextWidth);
        // Polishing applies the style sheet first, so the height is measured with the font that
        // will be drawn.
        label->ensurePolished();
        label->setMinimumHeight(label->heightForWidth(kTextWidth));
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(title);
    column->addWidget(subtitle);

    m_authorize = new GlassButton(QStringLiteral("Authorize"),
                                  {kCardButtonFill, kCardGlassStroke, Qt::white}, this);
    // This desktop has no settings pane to open: the flow probes again and explains what
    // grants the permission here.
    m_authorize->setToolTip(QStringLiteral("Check again and show how to grant it on this desktop"));
    m_badge = new AuthorizedBadge(this);
    // The callback is called without a test for empty, so the caller must pass a callable one.
    connect(m_authorize, &QAbstractButton::clicked, this, [authorize] { authorize(); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(22, 18, 22, 18);
    row->setSpacing(18);
    row->addLayout(column, 1);
    row->addSpacing(16);
    // Both controls sit at the end of the row; a hidden widget takes no room in a layout, so the
    // visible one gets the place to itself.
    row->addWidget(m_authorize, 0, Qt::AlignVCenter);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    // This comes last because setState() uses both m_authorize and m_badge.
    setState(step.state);
}

void PermissionCard::setState(PermissionState state)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Every state other than authorized, including notDetermined, shows the button.
    const bool authorized = state == PermissionState::authorized;
    m_authorize->setVisible(!authorized);
    m_badge->setVisible(authorized);
}

QString PermissionCard::trailingText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // isVisibleTo() ignores whether the window itself is shown, so the answer is right even before
    // the first show; isVisible() would be false then.
    return m_badge->isVisibleTo(this) ? AuthorizedBadge::text() : m_authorize->text();
}

void PermissionCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    p.fillPath(shape, kCardFill);
    p.setPen(QPen(kCardGlassStroke, 1));
    p.drawPath(shape);
}

} // namespace frambolt
