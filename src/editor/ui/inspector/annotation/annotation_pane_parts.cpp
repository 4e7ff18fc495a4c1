/*
 * Makes the inspector's divider and caption labels by tinting each widget's palette, and turns a
 * run of edits into one gesture on the bindings. An edit opens the gesture if none is open and
 * restarts a single-shot timer; the timer, a direct call or the destructor closes it, and
 * `m_active` keeps the begin and end calls paired.
 */
#include "editor/ui/inspector/annotation/annotation_pane_parts.h"

#include "editor/ui/editor_palette.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "core/main_thread_check.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>

namespace frambolt {

namespace annotation_pane {

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("annotationDivider"));
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, editor_palette::white(0.08));
    line->setPalette(p);
    return line;
}

QLabel* caption(const QString& text, double points, QFont::Weight weight, double opacity,
                QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, editor_palette::white(opacity));
    label->setPalette(p);
    return label;
}

QLabel* sectionCaption(const QString& text, QWidget* parent)
{
    return caption(text, 11.5, QFont::Medium, 0.64, parent);
}

QLabel* rowLabel(const QString& text, QWidget* parent)
{
    return caption(text, 11.5, QFont::Medium, 0.82, parent);
}

} // namespace annotation_pane

TypingBurst::TypingBurst(InspectorBindingsController& bindings, QObject* parent)
    : QObject(parent), m_bindings(bindings), m_idle(new QTimer(this))
{
    m_idle->setSingleShot(true);
    m_idle->setInterval(1000);
    connect(m_idle, &QTimer::timeout, this, &TypingBurst::end);
}

// The bindings must outlive this object, since a gesture still open is closed here. `m_idle` is
// still valid at this point: child objects are deleted later, in the QObject destructor.
TypingBurst::~TypingBurst()
{
    end();
}

void TypingBurst::edit()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_active) {
        m_active = true;
        m_bindings.beginGesture();
    }
    m_idle->start();
}

void TypingBurst::end()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_idle->stop();
    if (!m_active)
        return;
    // Cleared before the call out, so an `end` reached from inside `endGesture` returns early
    // instead of closing the gesture twice.
    m_active = false;
    m_bindings.endGesture();
}

} // namespace frambolt
