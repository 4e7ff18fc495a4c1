#pragma once

// A staggered spring entrance for one widget: hidden it is transparent, blurred and shifted
// down; revealing (or hiding again) springs between the two after a delay of index × step.
// The welcome window's reveal uses step 0.09 s, blur 14 and a 0.72 s spring; the sign-in
// window's gate reveal step 0.08 s, blur 16 and a 0.76 s spring; both damp at 0.86.
//
// Thread contract: main thread only. The reveal is owned by the widget it animates.

#include <QObject>

class QWidget;
class QSequentialAnimationGroup;
class QVariantAnimation;

namespace frambolt {

class RevealEffect;

struct RevealTiming {
    double delayStep = 0.09;      // seconds per index
    double hiddenBlur = 14;       // points
    double springResponse = 0.72; // seconds

    static RevealTiming stagger() { return {0.09, 14, 0.72}; }
    static RevealTiming gate() { return {0.08, 16, 0.76}; }
};

class StaggerRevealModifier : public QObject {
    Q_OBJECT
public:
    // Starts hidden.
    StaggerRevealModifier(QWidget& target, long long index, double yOffset,
                          RevealTiming timing = RevealTiming::stagger());

    // Animates towards shown (true) or hidden (false) after the index's delay.
    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    // Delay before the spring starts, milliseconds.
    int delayMs() const;
    // 0 hidden … 1 shown (the spring may overshoot slightly).
    double progress() const;
    // Whether a delay or a spring is under way.
    bool isAnimating() const;
    // Jumps to the end of the running animation.
    void finish();
    // Jumps to shown or hidden at once, without an animation.
    void jumpTo(bool visible);

private:
    QWidget& m_target;
    long long m_index;
    RevealTiming m_timing;
    RevealEffect* m_effect;
    QSequentialAnimationGroup* m_group;
    QVariantAnimation* m_spring;
    bool m_visible = false;
};

using GateRevealModifier = StaggerRevealModifier;

// The damped spring's position at `t` seconds (0 → 1), for a response and damping fraction.
double dampedSpring(double t, double response, double damping);

} // namespace frambolt
