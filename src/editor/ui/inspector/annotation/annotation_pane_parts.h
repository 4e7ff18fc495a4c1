#pragma once

// Small pieces the annotation inspector's tabs share: the faint divider, the caption labels,
// the list of refreshes a built tab registers, and the typing burst of its text editors.
//
// Thread contract: main thread only.

#include <QFont>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QFrame;
class QLabel;
class QTimer;
class QWidget;

namespace frambolt {

class InspectorBindingsController;

namespace annotation_pane {

// A 1-point line of white at 8 %.
QFrame* divider(QWidget* parent);
// A label in the system font at `points` and `weight`, white at `opacity`.
QLabel* caption(const QString& text, double points, QFont::Weight weight, double opacity,
                QWidget* parent);
// The section captions ("Text content", "Fill color"…): 11.5 points medium, white at 64 %.
QLabel* sectionCaption(const QString& text, QWidget* parent);
// The row labels ("Fill", "Font", "Presets"): 11.5 points medium, white at 82 %.
QLabel* rowLabel(const QString& text, QWidget* parent);

// What a tab re-reads when the editor changed without a change of its structure.
using Refreshers = std::vector<std::function<void()>>;

} // namespace annotation_pane

// Typing in a text or code editor of the inspector: the first edit opens one gesture of the
// editor's bindings and the burst ends (one undo step, one save) after 1 s without an edit,
// on focus loss, or when the burst's owner goes away.
class TypingBurst : public QObject {
    Q_OBJECT
public:
    TypingBurst(InspectorBindingsController& bindings, QObject* parent);
    ~TypingBurst() override;
    // Before each edit's write.
    void edit();
    void end();
    bool isActive() const { return m_active; }

private:
    InspectorBindingsController& m_bindings;
    QTimer* m_idle = nullptr;
    bool m_active = false;
};

} // namespace frambolt
