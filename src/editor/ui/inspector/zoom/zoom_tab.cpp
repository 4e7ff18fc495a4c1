/*
 * Stacks the zoom controls in one column and keeps them in step with the editor. The constructor
 * builds the fixed rows once, subscribes refresh() to the editor's changes and then runs it for
 * the first time. refresh() hands the update on to each row and settles the two parts that come
 * and go: the line about missing pointer positions, which is shown or hidden, and the speed row,
 * which is built and discarded as the selected screen clip changes.
 */
#include "editor/ui/inspector/zoom/zoom_tab.h"
#include "editor/editor_change_follow.h"

#include "editor/editor_read_port.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/ui/inspector/zoom/clip_speed_row.h"
#include "editor/ui/inspector/zoom/zoom_anchor_pad.h"
#include "editor/ui/inspector/zoom/zoom_chip_strip.h"
#include "editor/ui/inspector/zoom/zoom_presentation_rows.h"
#include "editor/ui/inspector/zoom/zoom_timing_rows.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "editor/model/screen/screen_cursor_rules.h"
#include "editor/screen/screen_cursor_commands.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QFont>
#include <QLabel>
#include <QPalette>

namespace frambolt {

ZoomTab::ZoomTab(const EditorReadPort& reads, InspectorBindingsController& bindings,
                 ImportController& imports, const ScreenCursorCommands& cursor, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_bindings(bindings), m_cursor(cursor)
{
    setObjectName(QStringLiteral("screenZoomTab"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_noPointer = new QLabel(screen_cursor::noPointerZoomLine(), this);
    m_noPointer->setObjectName(QStringLiteral("desktopSentNoPointerLine"));
    m_noPointer->setWordWrap(true);
    QFont font = m_noPointer->font();
    font.setPointSizeF(12);
    font.setWeight(QFont::Medium);
    m_noPointer->setFont(font);
    QPalette palette = m_noPointer->palette();
    palette.setColor(QPalette::WindowText, editor_palette::white(0.68));
    m_noPointer->setPalette(palette);
    m_layout->addWidget(m_noPointer);
    m_chips = new ZoomChipStrip(reads, bindings, imports, this);
    m_pad = new ZoomAnchorPad(reads, bindings, this);
    m_zoom = new InspectorSliderRow(QStringLiteral("Zoom"), bindings.zoom().zoomPercentBinding(),
                                    100, 300, 100, formatValueText("%.0f%%"), this);
    m_zoom->setObjectName(QStringLiteral("zoomPercentRow"));
    m_timing = new ZoomTimingRows(bindings, this);
    m_presentation = new ZoomPresentationRows(bindings, this);
    for (QWidget* row : {static_cast<QWidget*>(m_chips), static_cast<QWidget*>(m_pad),
                         static_cast<QWidget*>(m_zoom), static_cast<QWidget*>(m_timing),
                         static_cast<QWidget*>(m_presentation)})
        m_layout->addWidget(row);
    followEditorChanges(reads, EditorChange::everythingButTime(), this, &ZoomTab::refresh);
    // The fixed rows must all exist by now, because refresh() calls through their pointers without
    // a null check; only the speed row may be absent.
    refresh();
}

void ZoomTab::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_chips->refresh();
    m_pad->refresh();
    m_zoom->refresh();
    m_timing->refresh();
    m_presentation->refresh();
    const auto trace = m_cursor.selectedClipTrace();
    // The rule takes a pointer, null when there is no trace; it points into the local optional,
    // which lives until the call has returned.
    m_noPointer->setVisible(screen_cursor::desktopSentNoPointer(trace ? &*trace : nullptr));

    const auto selected = m_bindings.zoom().selectedScreenClip();
    const std::optional<QUuid> clipID =
        selected ? std::optional(selected->id) : std::optional<QUuid>();
    // An empty ID stands for no selected clip, so one comparison covers each case: going from clip
    // A to B replaces the row, from A to none removes it, and A again keeps the same widget.
    if (clipID != m_speedClipID) {
        m_speedClipID = clipID;
        if (m_speed) {
            // Later: the change may come from the row's own slot.
            m_speed->hide();
            m_speed->deleteLater();
            // The old row lives on until the event loop deletes it, so the pointer is cleared here
            // to keep the refresh below away from it.
            m_speed = nullptr;
        }
        if (clipID) {
            // The row receives its clip's ID at construction, which is why another clip gets a new
            // row.
            m_speed = new ClipSpeedRow(m_reads, m_bindings, SpeedClipKind::screen, *clipID, this);
            m_layout->addWidget(m_speed);
        }
    }
    if (m_speed)
        m_speed->refresh();
}

} // namespace frambolt
