/*
 * Builds the column of animation rows for one camera clip and shows the clip's values in it. The
 * constructor lays out start sliders from a table of rows, then a duration row, then a timing
 * picker, and ends with `refresh`, which pulls the values back into the widgets. Duration and
 * timing look the clip up through `currentClip` at the moment of a read or write, so they act on
 * its present state and not on the copy taken at construction.
 */
#include "editor/ui/inspector/camera/camera_transition_section.h"

#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>

namespace frambolt {

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new timing without a title. The empty string serves a value outside the listed ones.
QString cameraTimingTitle(ZoomAnimationTiming timing)
{
    switch (timing) {
    case ZoomAnimationTiming::linear: return QStringLiteral("Linear");
    case ZoomAnimationTiming::easeIn: return QStringLiteral("Ease In");
    case ZoomAnimationTiming::easeOut: return QStringLiteral("Ease Out");
    case ZoomAnimationTiming::easeInOut: return QStringLiteral("Ease In Out");
    case ZoomAnimationTiming::bounce: return QStringLiteral("Bounce");
    case ZoomAnimationTiming::spring: return QStringLiteral("Spring");
    case ZoomAnimationTiming::wordByWord: return QStringLiteral("Word by Word");
    }
    return {};
}

QLabel* cameraSectionTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(inspector_rows::titleFont());
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, editor_palette::white(0.82));
    label->setPalette(p);
    return label;
}

} // namespace

CameraTransitionSection::CameraTransitionSection(InspectorBindingsController& bindings,
                                                 const TimelineClip& clip, QWidget* parent)
    : QWidget(parent), m_bindings(bindings), m_clip(clip), m_transitions(bindings)
{
    setObjectName(QStringLiteral("cameraTransitionSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* start = new QWidget(this);
    start->setObjectName(QStringLiteral("cameraStartAnimationBlock"));
    auto* startLayout = new QVBoxLayout(start);
    startLayout->setContentsMargins(0, 0, 0, 0);
    startLayout->setSpacing(10);
    startLayout->addWidget(cameraSectionTitle(QStringLiteral("Start animation"), start));
    for (const CameraTransitionStartRow& row : cameraTransitionStartRows()) {
        auto* slider = new InspectorSliderRow(row.title, m_transitions.startValueBinding(row),
                                              row.minimum, row.maximum, row.defaultValue,
                                              formatValueText(row.format), start);
        // The row's title becomes part of its object name: "Blur" gives "cameraStartBlurRow".
        // Changing a title therefore changes the name by which the row can be found.
        slider->setObjectName(QStringLiteral("cameraStart") + row.title + QStringLiteral("Row"));
        startLayout->addWidget(slider);
        m_startRows.push_back(slider);
    }
    layout->addWidget(start);

    // Asked afresh each time: the clip's look changes under the row.
    EditorBinding<double> duration{
        [this] {
            return m_bindings.animation().cameraLayerAnimationDurationBinding(currentClip()).get();
        },
        [this](double seconds) {
            m_bindings.animation().cameraLayerAnimationDurationBinding(currentClip()).set(seconds);
        },
        [&bindings] { bindings.beginGesture(); }, [&bindings] { bindings.endGesture(); }};
    // The clip's length is handed over once, as it was at construction; `refresh` passes the row
    // no newer one.
    m_duration = makeAnimationDurationRow(std::move(duration), clip.duration, 0, this);
    m_duration->setObjectName(QStringLiteral("cameraAnimationDurationRow"));
    layout->addWidget(m_duration);

    auto* timingBlock = new QWidget(this);
    auto* timingLayout = new QVBoxLayout(timingBlock);
    timingLayout->setContentsMargins(0, 0, 0, 0);
    timingLayout->setSpacing(inspector_rows::kLineSpacing);
    timingLayout->addWidget(cameraSectionTitle(QStringLiteral("Animation Timing"), timingBlock));
    m_timing = new QComboBox(timingBlock);
    m_timing->setObjectName(QStringLiteral("cameraAnimationTimingPicker"));
    for (const ZoomAnimationTiming timing : AnimationBindings::zoomAnimationTimingOptions())
        m_timing->addItem(cameraTimingTitle(timing));
    // `activated` fires when the user picks an entry, not when code sets the index. The items were
    // added in the order of the options, so the third entry, index 2, writes the option at 2; the
    // two orders must stay the same.
    connect(m_timing, &QComboBox::activated, this, [this](int index) {
        m_bindings.animation()
            .cameraLayerAnimationTimingBinding(currentClip())
            .set(AnimationBindings::zoomAnimationTimingOptions()[std::size_t(index)]);
    });
    timingLayout->addWidget(m_timing);
    layout->addWidget(timingBlock);
    // Comes last because it uses the duration row and the picker, which are null until built
    // above.
    refresh();
}

// Falls back to the stored copy when no camera clip is selected or the selected one has another
// id. The id test keeps these rows from reading or changing a different clip after the selection
// has moved.
TimelineClip CameraTransitionSection::currentClip() const
{
    const auto clip = m_bindings.cameraClipStyle().selectedCameraClip();
    return clip && clip->id == m_clip.id ? *clip : m_clip;
}

void CameraTransitionSection::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (InspectorSliderRow* row : m_startRows)
        row->refresh();
    m_duration->refresh();
    const auto options = AnimationBindings::zoomAnimationTimingOptions();
    const ZoomAnimationTiming timing =
        m_bindings.animation().cameraLayerAnimationTimingBinding(currentClip()).get();
    // A timing found at position 3 selects entry 3; one that isn't on offer gives -1, which leaves
    // the picker without a current entry. The blocker stops the index change from being signalled
    // as if it were a new choice.
    const auto found = std::ranges::find(options, timing);
    const QSignalBlocker blocker(m_timing);
    m_timing->setCurrentIndex(found == options.end() ? -1 : int(found - options.begin()));
}

} // namespace frambolt
