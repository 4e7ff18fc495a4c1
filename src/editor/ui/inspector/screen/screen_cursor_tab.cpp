/*
 * Shows cursor settings whose visibility depends on the cursor trace of the selected clip. The
 * constructor builds every widget once, and refresh() then decides what is visible and fills it.
 * Whatever needs a usable track sits inside m_controls, so one call hides or shows it all. User
 * input goes through ScreenCursorCommands, and the resulting editor change leads back to
 * refresh().
 */
#include "editor/ui/inspector/screen/screen_cursor_tab.h"
#include "editor/editor_change_follow.h"

#include "editor/editor_read_port.h"
#include "editor/model/screen/screen_cursor_rules.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/ui/inspector/screen/cursor_tile_grid.h"
#include "editor/ui/inspector/screen/custom_cursor_editors.h"
#include "editor/ui/inspector/screen/screen_pane_parts.h"
#include "editor/screen/screen_layer_controller.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace frambolt {

ScreenCursorTab::ScreenCursorTab(const EditorReadPort& reads, ScreenLayerController& screenLayer,
                                 InspectorBindingsController& bindings, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_screenLayer(screenLayer)
{
    setObjectName(QStringLiteral("screenCursorTab"));
    // Captured by reference in the tile and reset handlers below, so the object behind it has to
    // outlive those connections.
    ScreenCursorCommands& commands = screenLayer.cursor();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    // Placed directly in the tab and not in m_controls, which keeps it visible for a clip without
    // a cursor track.
    m_motionBlur =
        new InspectorCheckboxRow(QStringLiteral("Motion blur"), commands.motionBlurBinding(), this);
    layout->addWidget(m_motionBlur);
    // Built unconditionally, like the line after it; refresh() sets the visibility of each on its
    // own, so neither rules out the other.
    m_notice = screen_pane::label(
        QStringLiteral("No recorded cursor track is available for this layer. New recordings "
                       "save cursor data automatically."),
        12, 0.68, this);
    m_notice->setObjectName(QStringLiteral("cursorTrackNotice"));
    layout->addWidget(m_notice);
    m_noPointer = screen_pane::label(screen_cursor::noPointerCursorLine(), 12, 0.68, this);
    m_noPointer->setObjectName(QStringLiteral("desktopSentNoPointerLine"));
    layout->addWidget(m_noPointer);

    // Parent of all widgets that need a track. A new control of that kind belongs in here, or it
    // would stay on screen when the track is missing.
    m_controls = new QWidget(this);
    auto* controls = new QVBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(16);
    layout->addWidget(m_controls);

    auto* styleBlock = new QVBoxLayout;
    styleBlock->setSpacing(inspector_rows::kLineSpacing);
    styleBlock->addWidget(
        screen_pane::label(QStringLiteral("Cursor style"), 11.5, 0.82, m_controls, true));
    m_style = makeInspectorTabControl<RecordingCursorStyle>(
        {screen_cursor::offeredStyles.begin(), screen_cursor::offeredStyles.end()},
        commands.styleBinding(), screen_cursor::styleTitle, m_controls);
    m_style->setObjectName(QStringLiteral("cursorStyleControl"));
    styleBlock->addWidget(m_style);
    controls->addLayout(styleBlock);

    auto* sizeBlock = new QVBoxLayout;
    sizeBlock->setSpacing(inspector_rows::kLineSpacing);
    sizeBlock->addWidget(
        screen_pane::label(QStringLiteral("Cursor size"), 11.5, 0.82, m_controls, true));
    // A drag is bracketed as one gesture. The label rounds the raw slider value through
    // quantisedSizePercent first, so it shows the quantised size and not the exact position of the
    // handle.
    m_size = new InspectorSliderRow(
        QStringLiteral("Scale"), screen_pane::continuous(bindings, commands.sizePercentBinding()),
        double(screen_cursor::kMinimumSizePercent), double(screen_cursor::kMaximumSizePercent),
        double(screen_cursor::kDefaultSizePercent),
        [](double value) {
            return screen_cursor::sizeText(screen_cursor::quantisedSizePercent(value));
        },
        m_controls);
    m_size->setObjectName(QStringLiteral("cursorSizeRow"));
    sizeBlock->addWidget(m_size);
    controls->addLayout(sizeBlock);

    auto* previews = new QVBoxLayout;
    previews->setSpacing(10);
    previews->addWidget(
        screen_pane::label(QStringLiteral("Cursor previews"), 11.5, 0.82, m_controls, true));
    m_grid = new CursorTileGrid(m_controls);
    // A press only stores the kind; the tile's selected mark comes back through refresh(), which
    // compares each tile's kind with the stored one.
    connect(m_grid, &CursorTileGrid::tilePressed, this,
            [&commands](MouseTraceCursorKind kind) { commands.selectPreviewKind(kind); });
    previews->addWidget(m_grid);
    controls->addLayout(previews);

    m_custom = new CustomCursorEditors(reads, screenLayer, m_controls);
    controls->addWidget(m_custom);

    m_reset = new QPushButton(QStringLiteral("Reset to Recording Defaults"), m_controls);
    m_reset->setObjectName(QStringLiteral("cursorResetButton"));
    QFont resetFont = m_reset->font();
    resetFont.setPointSizeF(11);
    resetFont.setWeight(QFont::DemiBold);
    m_reset->setFont(resetFont);
    // The Maximum policy and the left alignment keep the button at its natural width instead of
    // stretching it across the sidebar.
    m_reset->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(m_reset, &QPushButton::clicked, this,
            [&commands] { commands.resetToRecordingDefaults(); });
    controls->addWidget(m_reset, 0, Qt::AlignLeft);

    // Has to stay after the last widget is built, since refresh() uses the members without null
    // checks. The direct call then sets the first visibility and values.
    followEditorChanges(reads, EditorChange::everythingButTime(), this, &ScreenCursorTab::refresh);
    refresh();
}

// Works from the outside in: the row that is always shown, then the notices, then the controls
// that need a track. Anything that must stay current without a track has to come before the early
// return.
void ScreenCursorTab::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_motionBlur->refresh();
    const auto trace = m_screenLayer.cursor().selectedClipTrace();
    // Points into trace, which therefore has to live until the end of the function. It is null
    // when the clip has no trace, and the checks below are called with it even then, so they must
    // accept null.
    const MouseTraceFile* file = trace ? &*trace : nullptr;
    const bool usable = screen_cursor::hasUsableCursorTrack(file);
    m_notice->setVisible(!usable);
    m_noPointer->setVisible(screen_cursor::desktopSentNoPointer(file));
    m_controls->setVisible(usable);
    // The hidden controls keep their old contents; the next refresh with a usable track brings
    // them up to date.
    if (!usable)
        return;

    const SegmentLookState& look = m_reads.state().look;
    // Resolved from the segment's look together with the recording, then used for the tiles and
    // for the Custom check, so both agree on the style in effect.
    const RecordingCursorStyle style = screen_cursor::resolvedStyle(look, file);
    m_style->update();
    m_size->refresh();
    const double scale = cursorPreviewBackingScale();
    // Every tile gets its picture, status and selected mark in one call. The picture is resolved
    // per kind, and the scale is read once so that all tiles use the same one.
    for (CursorPreviewTile* tile : m_grid->tiles()) {
        const MouseTraceCursorKind kind = tile->kind();
        tile->show(
            cursorPreviewImage(style, kind, screen_cursor::resolvedImage(look, file, kind), scale),
            screen_cursor::tileStatus(look, file, kind, style),
            kind == m_reads.state().cursorPreview.selectedCursorPreviewKind);
    }
    // The picture editors are refreshed only while their style is in effect; switching to Custom
    // changes the editor, and the refresh that follows fills them.
    m_custom->setVisible(style == RecordingCursorStyle::custom);
    if (style == RecordingCursorStyle::custom)
        m_custom->refresh();
    m_reset->setVisible(screen_cursor::overridesRecording(look));
}

} // namespace frambolt
