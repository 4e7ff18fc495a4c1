/*
 * Hovering a publish button does not restyle that button directly. An event filter reports the
 * pointer entering or leaving to the workspace's publish hover state, and each highlight redraws
 * from that state when the editor announces a change, so the buttons agree on which one is lit.
 * The IDs that tell them apart come from one enum mapping. The indigo button is separate: it
 * paints itself from the look for its enabled and pressed state.
 */
#include "editor/ui/publish/controls/publish_buttons.h"
#include "editor/editor_change_follow.h"

#include "editor/workspace/workspace_controller.h"
#include "core/main_thread_check.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>

namespace frambolt {

QString publishHoverID(ProjectPublishHoverButtonTarget target)
{
    using enum ProjectPublishHoverButtonTarget;
    // There is no default label, so a compiler that checks enum switches can point out a target
    // added without an ID.
    switch (target) {
    case chooseCover: return QStringLiteral("chooseCover");
    case coverGenerateHeader: return QStringLiteral("coverGenerateHeader");
    case metadataGenerateHeader: return QStringLiteral("metadataGenerateHeader");
    case metadataGenerateAction: return QStringLiteral("metadataGenerateAction");
    case addCoverImages: return QStringLiteral("addCoverImages");
    case selectCoverMedia: return QStringLiteral("selectCoverMedia");
    case coverGenerateAction: return QStringLiteral("coverGenerateAction");
    case publishFramboltShare: return QStringLiteral("publishFramboltShare");
    case copyFramboltShare: return QStringLiteral("copyFramboltShare");
    case publishYouTube: return QStringLiteral("publishYouTube");
    case publishX: return QStringLiteral("publishX");
    }
    return {};
}

namespace {

// A faint white wash over the button while it is highlighted; clicks go through it.
class BrightnessWash final : public QWidget {
public:
    explicit BrightnessWash(QWidget* button) : QWidget(button)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // A panel's style sheet must not fill the wash over the button.
        setStyleSheet(QStringLiteral("background: transparent;"));
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // White at 0.025 alpha lifts dark colours most: a channel at 0 becomes about 6, one at 100
        // about 104, and 255 stays as it is.
        QPainter(this).fillRect(rect(), QColor::fromRgbF(1, 1, 1, 0.025));
    }
};

// Parented to the button and so deleted with it; the workspace is held by reference and must
// outlive the button.
class PublishHoverHighlight final : public QObject {
public:
    PublishHoverHighlight(QWidget* button, const EditorReadPort& reads,
                          WorkspaceController& workspace, QString id)
        : QObject(button), m_button(button), m_workspace(workspace), m_id(std::move(id)),
          m_opacity(new QGraphicsOpacityEffect(button)), m_wash(new BrightnessWash(button))
    {
        button->setAttribute(Qt::WA_Hover);
        // The button owns the effect and holds one at a time. Setting another on it would delete
        // this one, which m_opacity still points to.
        button->setGraphicsEffect(m_opacity);
        button->installEventFilter(this);
        followEditorChanges(reads, EditorChange::everythingButTime(), this, [this] { follow(); });
        // The callback runs on changes, so the starting look is set here; the effect would
        // otherwise begin at Qt's default opacity of 0.7.
        follow();
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Enter: m_workspace.setHover(HoverArea::publish, m_id, true); break;
        case QEvent::Leave: m_workspace.setHover(HoverArea::publish, m_id, false); break;
        case QEvent::Resize: m_wash->setGeometry(m_button->rect()); break;
        default: break;
        }
        return false;
    }

private:
    void follow()
    {
        const bool hovered = m_workspace.state().publishHover.isHovered(m_id);
        m_opacity->setOpacity(hovered ? 1.0 : 0.97);
        // The first call can come before any resize event, so the wash is sized here too.
        m_wash->setGeometry(m_button->rect());
        m_wash->setVisible(hovered);
    }

    QWidget* m_button;
    WorkspaceController& m_workspace;
    QString m_id;
    QGraphicsOpacityEffect* m_opacity;
    BrightnessWash* m_wash;
};

QFont compactFont(QFont font)
{
    font.setPointSizeF(9);
    font.setWeight(QFont::DemiBold);
    return font;
}

const QColor kIndigo = QColor::fromRgb(88, 86, 214);

} // namespace

void attachPublishHoverHighlight(QWidget* button, const EditorReadPort& reads,
                                 WorkspaceController& workspace,
                                 ProjectPublishHoverButtonTarget target)
{
    new PublishHoverHighlight(button, reads, workspace, publishHoverID(target));
}

ProjectPublishCompactButton::ProjectPublishCompactButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setFont(compactFont(font()));
    setCursor(Qt::PointingHandCursor);
}

QSize ProjectPublishCompactButton::sizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Side padding of 11 px twice plus 2 px: a 60 px label asks for 84, and paintEvent() takes 22
    // off again, leaving 62, so the text is not elided at this width.
    return {QFontMetrics(compactFont(font()), this).horizontalAdvance(text()) + 2 * 11 + 2, 22};
}

ProjectPublishCompactButton::Look ProjectPublishCompactButton::look(bool enabled, bool pressed)
{
    if (!enabled)
        return {0.46, 0.36, 0.06, 1.0};
    return {0.95, pressed ? 0.82 : 0.96, 0.12, pressed ? 0.92 : 1.0};
}

void ProjectPublishCompactButton::paintEvent(QPaintEvent*)
{
    const Look l = look(isEnabled(), isDown());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Multiplies with the alphas below: while pressed, the fill ends at 0.82 × 0.92, about 0.75.
    p.setOpacity(l.buttonOpacity);
    // Half a pixel in, so the 1 px border, centred on the path, is not cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = kIndigo;
    fill.setAlphaF(l.fillOpacity);
    p.setBrush(fill);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, l.borderOpacity), 1));
    p.drawRoundedRect(box, 5, 5);
    // The label's own font, whatever a style sheet around the button sets.
    p.setFont(compactFont(font()));
    p.setPen(QColor::fromRgbF(1, 1, 1, l.labelOpacity));
    const QRect label = rect().adjusted(11, 0, -11, 0);
    p.drawText(label, Qt::AlignCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, label.width()));
}

} // namespace frambolt
