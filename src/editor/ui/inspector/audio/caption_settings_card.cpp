/*
 * Builds the cards that show the rough AI cost of a caption or clean-up run, and the caption
 * settings beside it. A shared base card paints the rounded background and supplies the vertical
 * layout that the derived cards fill. Edits flow from the dictionary editor and the stepper
 * through the binding, and refresh() pulls the values back into the widgets. The dictionary text
 * is compared in both directions before it is written, which ends the loop between textChanged and
 * refresh(). Spend figures take no part in this and arrive through setSpend().
 */
#include "editor/ui/inspector/audio/caption_settings_card.h"

#include "editor/captions/caption_audio_estimates.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/gallery/media_gallery_symbol_button.h"
#include "core/main_thread_check.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace frambolt {

namespace {

// Bounds that stepWords() clamps to. refresh() spells out the matching button limits as 2 and 19,
// so a change here has to be made there too.
constexpr int kMinimumWords = 1;
constexpr int kMaximumWords = 20;

QLabel* cardLabel(const QString& text, double points, QFont::Weight weight, double opacity,
                  QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont font = l->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, editor_palette::white(opacity));
    l->setPalette(palette);
    return l;
}

// Insets the box by half the pen width, since a stroke is centred on its path and its outer half
// would otherwise be cut off at the widget's edge. At width 1.5 a 100-pixel-wide widget gets a box
// from 0.75 to 99.25, and the stroke fills 0 to 100.
void paintRoundedBox(QWidget& widget, double radius, const QColor& fill, const QColor& stroke,
                     double lineWidth)
{
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(widget.rect())
                           .adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    painter.setPen(QPen(stroke, lineWidth));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
}

// The dictionary editor's box: black 0.24, an indigo ring while it has focus.
class DictionaryBox : public QWidget {
public:
    // Keeps a reference to the owner's flag, not a copy, so the flag must outlive any painting of
    // the box. Changing the flag repaints nothing by itself; the owner calls update().
    explicit DictionaryBox(const bool& focused, QWidget* parent)
        : QWidget(parent), m_focused(focused)
    {
        setMinimumHeight(66);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QColor indigo(88, 86, 214);
        indigo.setAlphaF(0.9);
        if (m_focused)
            paintRoundedBox(*this, 8, editor_palette::black(0.24), indigo, 1.5);
        else
            paintRoundedBox(*this, 8, editor_palette::black(0.24), editor_palette::white(0.08), 1);
    }

private:
    const bool& m_focused;
};

// The stepper's capsule: white 0.08 fill and hairline, radius 8.
class StepperCapsule : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        paintRoundedBox(*this, 8, editor_palette::white(0.08), editor_palette::white(0.08), 1);
    }
};

MediaGallerySymbolButtonLook stepperLook()
{
    MediaGallerySymbolButtonLook look;
    look.size = {14, 14};
    look.symbolSize = 10;
    look.tint = editor_palette::white(0.82);
    look.activeTint = editor_palette::white(0.82);
    look.disabledTint = editor_palette::white(0.3);
    return look;
}

} // namespace

ApproximateTokenSpendRow::ApproximateTokenSpendRow(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(cardLabel(QStringLiteral("Approx spend"), 11.5, QFont::Medium, 0.82, this));
    row->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    m_tokens = cardLabel(QString(), 11.5, QFont::DemiBold, 0.86, this);
    m_duration = cardLabel(QString(), 10.5, QFont::Normal, 0.48, this);
    m_tokens->setAlignment(Qt::AlignRight);
    m_duration->setAlignment(Qt::AlignRight);
    column->addWidget(m_tokens);
    column->addWidget(m_duration);
    row->addLayout(column);
}

void ApproximateTokenSpendRow::setSpend(std::int64_t tokenCount, double durationSeconds)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_tokens->setText(approximateTokenSpendText(tokenCount));
    m_duration->setText(formattedAudioDurationForAIUsage(durationSeconds));
}

QString ApproximateTokenSpendRow::tokenText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_tokens->text();
}

QString ApproximateTokenSpendRow::durationText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_duration->text();
}

// Derived cards rely on the layout made here: they add their rows through layout(), and
// CaptionSettingsCard casts it back to QVBoxLayout.
InspectorEstimateCard::InspectorEstimateCard(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
}

void InspectorEstimateCard::paintEvent(QPaintEvent*)
{
    paintRoundedBox(*this, 10, editor_palette::black(0.18), editor_palette::white(0.08), 1);
}

CaptionSettingsCard::CaptionSettingsCard(CaptionSettingsBinding binding, QWidget* parent)
    : InspectorEstimateCard(parent), m_binding(std::move(binding))
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addWidget(buildDictionary());
    m_spend = new ApproximateTokenSpendRow(this);
    column->addWidget(m_spend);
    column->addWidget(buildWordsPerCaption());
    // Has to come after both build calls, as refresh() dereferences the editor, the placeholder,
    // the count and the stepper buttons.
    refresh();
}

QWidget* CaptionSettingsCard::buildDictionary()
{
    auto* control = new QWidget(this);
    auto* column = new QVBoxLayout(control);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(cardLabel(QStringLiteral("Dictionary"), 11.5, QFont::Medium, 0.82, control));
    auto* help = cardLabel(QStringLiteral("Add hard words, names, or jargon to guide caption "
                                          "spelling. Separate entries with commas or new lines."),
                           10.5, QFont::Normal, 0.48, control);
    help->setWordWrap(true);
    column->addWidget(help);

    m_dictionaryBox = new DictionaryBox(m_isDictionaryFocused, control);
    auto* stack = new QGridLayout(m_dictionaryBox);
    stack->setContentsMargins(0, 0, 0, 0);
    m_dictionary = new QPlainTextEdit(m_dictionaryBox);
    m_dictionary->setFrameShape(QFrame::NoFrame);
    // The viewport must stay unfilled, or it would cover the background that DictionaryBox paints
    // behind it.
    m_dictionary->viewport()->setAutoFillBackground(false);
    m_dictionary->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: transparent; "
                       "color: rgba(255,255,255,230); padding: 4px 6px; }"));
    QFont font = m_dictionary->font();
    font.setPointSizeF(11.5);
    m_dictionary->setFont(font);
    // Focus events go to the editor, not to this card, so they are picked up in eventFilter().
    m_dictionary->installEventFilter(this);
    m_placeholder = cardLabel(QStringLiteral("Frambolt, FFmpeg, keyframe"), 11.5, QFont::Normal,
                              0.28, m_dictionaryBox);
    m_placeholder->setContentsMargins(10, 9, 10, 9);
    m_placeholder->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Clicks go through to the editor below.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Both widgets share cell 0,0. The placeholder was created after the editor under the same
    // parent, so it stacks on top.
    stack->addWidget(m_dictionary, 0, 0);
    stack->addWidget(m_placeholder, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    // Runs for typing and also for setPlainText() in refresh(). In the second case the binding
    // already holds the same text, so nothing is written back. Without a getter there is nothing
    // to compare with, and the text is written at each change. Whitespace alone still shows the
    // placeholder, though it is passed on as typed.
    connect(m_dictionary, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_dictionary->toPlainText();
        m_placeholder->setVisible(text.trimmed().isEmpty());
        if (m_binding.setDictionary && (!m_binding.dictionary || m_binding.dictionary() != text))
            m_binding.setDictionary(text);
    });
    column->addWidget(m_dictionaryBox);
    return control;
}

QWidget* CaptionSettingsCard::buildWordsPerCaption()
{
    auto* control = new QWidget(this);
    auto* row = new QHBoxLayout(control);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        cardLabel(QStringLiteral("Words per caption"), 11.5, QFont::Medium, 0.82, control));
    texts->addWidget(
        cardLabel(QStringLiteral("Default is 5."), 10.5, QFont::Normal, 0.48, control));
    row->addLayout(texts);
    row->addStretch(1);

    auto* capsule = new StepperCapsule(control);
    auto* stepper = new QHBoxLayout(capsule);
    stepper->setContentsMargins(8, 5, 8, 5);
    stepper->setSpacing(6);
    m_minus = new MediaGallerySymbolButton(QStringLiteral("minus"), stepperLook(), capsule);
    m_plus = new MediaGallerySymbolButton(QStringLiteral("plus"), stepperLook(), capsule);
    m_words = cardLabel(QString(), 11.5, QFont::DemiBold, 0.88, capsule);
    m_words->setMinimumWidth(22);
    m_words->setAlignment(Qt::AlignCenter);
    stepper->addWidget(m_minus);
    stepper->addWidget(m_words);
    stepper->addWidget(m_plus);
    connect(m_minus, &QAbstractButton::clicked, this, [this] { stepWords(-1); });
    connect(m_plus, &QAbstractButton::clicked, this, [this] { stepWords(+1); });
    row->addWidget(capsule);
    return control;
}

// Steps from the value in the binding rather than the one on the label, so a change made elsewhere
// is taken into account. From 5, +1 gives 6. From 20, +1 gives 21, which clamps back to 20 and
// writes nothing. A stored 25 with -1 gives 24 and lands on 20.
void CaptionSettingsCard::stepWords(int delta)
{
    const int value = m_binding.wordsPerSegment ? m_binding.wordsPerSegment() : 5;
    const int next = std::clamp(value + delta, kMinimumWords, kMaximumWords);
    if (next != value && m_binding.setWordsPerSegment)
        m_binding.setWordsPerSegment(next);
    refresh();
}

void CaptionSettingsCard::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QString text = m_binding.dictionary ? m_binding.dictionary() : QString();
    // setPlainText() resets the cursor and the undo history, so it runs only when the text
    // differs. While the user types, the binding already holds the same text and the editor is
    // left alone.
    if (m_dictionary->toPlainText() != text)
        m_dictionary->setPlainText(text);
    m_placeholder->setVisible(text.trimmed().isEmpty());
    const int value = m_binding.wordsPerSegment ? m_binding.wordsPerSegment() : 5;
    m_words->setText(QString::number(value));
    // The count is shown as stored, without clamping. At 1 minus is off, at 20 plus is off, and
    // from 2 to 19 both work.
    m_minus->setEnabled(value >= 2);
    m_plus->setEnabled(value <= 19);
}

void CaptionSettingsCard::setSpend(std::int64_t tokenCount, double durationSeconds)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_spend->setSpend(tokenCount, durationSeconds);
}

// Uses isHidden() rather than isVisible(), which would also be false while the card or a parent is
// not shown.
bool CaptionSettingsCard::isPlaceholderVisible() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return !m_placeholder->isHidden();
}

QString CaptionSettingsCard::wordsPerCaptionText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_words->text();
}

// Records the focus state before asking for the repaint, as the box reads the flag while painting.
// The event is observed and then passed to the base class, so the editor still handles its own
// focus.
bool CaptionSettingsCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dictionary &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_isDictionaryFocused = event->type() == QEvent::FocusIn;
        m_dictionaryBox->update();
    }
    return InspectorEstimateCard::eventFilter(watched, event);
}

CleanupEstimateCard::CleanupEstimateCard(QWidget* parent) : InspectorEstimateCard(parent)
{
    m_spend = new ApproximateTokenSpendRow(this);
    layout()->addWidget(m_spend);
}

void CleanupEstimateCard::setSpend(std::int64_t tokenCount, double durationSeconds)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_spend->setSpend(tokenCount, durationSeconds);
}

} // namespace frambolt
