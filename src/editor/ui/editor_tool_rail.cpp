/*
 * Builds the rail's buttons once and afterwards only restyles them, while the layers menu is
 * thrown away and built anew when the timeline changes. A click changes nothing here directly: it
 * calls WorkspaceController, and the resulting editor change comes back through
 * followEditorChanges to refresh, which derives selection, size and titles from the current state.
 * Control IDs tie the two halves together, since refresh recognises a button by the ID it was
 * created with. rebuildLayersMenu ends in refresh because new menu items still need their
 * selection set.
 */
#include "editor/ui/editor_tool_rail.h"
#include "editor/editor_change_follow.h"

#include "editor/ui/chrome_button.h"
#include "editor/ui/editor_icons.h"
#include "editor/ui/editor_palette.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"
#include "editor/workspace/workspace_controller.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

#include <cmath>

namespace frambolt {

namespace {

namespace palette = editor_palette;

// The tallest the layers menu grows. Items are 46 high, so five (230) fit whole, while six (276)
// are cut to 242 and get the fade.
constexpr double kLayersMenuHeight = 242;

struct ToolLook {
    EditorTool tool;
    const char* symbol;
    const char* title;
};

// The order here is the order on the rail. The raw value of each tool becomes part of its button's
// control ID, which refresh compares with the active tool.
constexpr ToolLook kTools[] = {
    {EditorTool::select, "cursorarrow", "Select"},
    {EditorTool::draw, "pencil.tip.crop.circle", "Draw"},
    {EditorTool::rectangle, "rectangle.on.rectangle", "Rectangle"},
    {EditorTool::text, "text.bubble", "Text"},
};

// Judges by the file suffix alone, in any letter case: "clip.MOV" is a video. Other suffixes, or
// none, count as an image.
bool isVideoSource(const QUrl& url)
{
    const QString ext = QFileInfo(url.path()).suffix().toLower();
    return ext == QLatin1String("mov") || ext == QLatin1String("mp4") ||
           ext == QLatin1String("m4v");
}

// Used both when an item is created and when refresh looks for the selected one, so the two
// spellings cannot drift apart. Only the UUID is put in upper case, not the prefix.
QString layerControlID(const QUuid& id)
{
    return QStringLiteral("tool_layer_") + id.toString(QUuid::WithoutBraces).toUpper();
}

// One screen segment of the layers menu.
class LayerMenuItem : public ChromeButton {
public:
    LayerMenuItem(const EditorReadPort& reads, WorkspaceController& workspace,
                  const TimelineClip& clip)
        : ChromeButton(reads, workspace, HoverArea::leftTool, layerControlID(clip.id)), m_clip(clip)
    {
        setToolTip(QStringLiteral("Select ") + clip.name);
        setAccessibleName(toolTip());
        setFixedHeight(46);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fill = isSelected()  ? palette::white(0.05)
                            : isHovered() ? palette::white(0.04)
                                          : QColor(Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        // Hidden clips stay in the list, drawn dimmer and with a crossed-out eye at the right.
        const bool hidden = m_clip.isHidden;
        const QRectF content = QRectF(rect()).adjusted(8, 8, -8, -2);
        editor_icons::drawIcon(p, isVideoSource(m_clip.sourceURL) ? "film" : "photo",
                               QRectF(content.left() + 3, content.top() + 3, 12, 12),
                               palette::white(0.5));
        // The icon sits in a column 18 wide (3 + 12 + 3), followed by a gap of 8. With the
        // content's own margin of 8, the text starts at x = 34.
        double textLeft = content.left() + 18 + 8;
        // Keeps 16 free for the eye: its 10 pixels and a gap of 6, so that a long name is elided
        // before reaching it.
        double textRight = content.right() - (hidden ? 16 : 0);
        QFont name;
        name.setPixelSize(11);
        name.setWeight(QFont::DemiBold);
        p.setFont(name);
        p.setPen(palette::white(hidden ? 0.5 : 0.88));
        const QFontMetricsF nameMetrics(name);
        p.drawText(QRectF(textLeft, content.top(), textRight - textLeft, nameMetrics.height()),
                   Qt::AlignLeft | Qt::AlignTop,
                   nameMetrics.elidedText(m_clip.name, Qt::ElideRight, textRight - textLeft));
        QFont detail;
        detail.setPixelSize(9);
        detail.setWeight(QFont::Medium);
        p.setFont(detail);
        p.setPen(palette::white(hidden ? 0.34 : 0.46));
        p.drawText(
            QRectF(textLeft, content.top() + nameMetrics.height() + 1, textRight - textLeft, 14),
            Qt::AlignLeft | Qt::AlignTop, layerMenuSubtitle(m_clip));
        if (hidden)
            editor_icons::drawIcon(p, QStringLiteral("eye.slash.fill"),
                                   QRectF(content.right() - 10, content.top() + 2, 10, 10),
                                   palette::white(0.38));
    }

private:
    // A copy, because the segment it was made from lives only as long as rebuildLayersMenu runs. A
    // renamed or newly hidden clip shows once the menu is rebuilt.
    TimelineClip m_clip;
};

// The bottom edge of a list taller than the menu fades out.
class FadeEdge : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, QColor(0, 0, 0, 0));
        fade.setColorAt(1, palette::base().darker(115));
        p.fillRect(rect(), fade);
    }
};

} // namespace

QString formattedLayerTime(double seconds)
{
    // Negative, infinite and NaN times all become 0, which also keeps llround within defined input
    // for them.
    const double t = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    // Rounds before splitting off the minutes, so the seconds never read 60.00: 59.999 gives 6000
    // hundredths and "1:00.00". Likewise 65.432 gives 6543, which is 1 minute and 543 hundredths,
    // "1:05.43".
    const long long hundredths = std::llround(t * 100);
    const long long minutes = hundredths / 6000;
    const double rest = double(hundredths % 6000) / 100.0;
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 5, 'f', 2, QLatin1Char('0'));
}

QString layerMenuSubtitle(const TimelineClip& clip)
{
    return (isVideoSource(clip.sourceURL) ? QStringLiteral("video") : QStringLiteral("image")) +
           QStringLiteral(" - ") + formattedLayerTime(clip.startTime);
}

EditorToolRail::EditorToolRail(const EditorReadPort& reads, WorkspaceController& workspace,
                               QWidget* parent)
    : QWidget(parent), m_reads(reads), m_workspace(workspace)
{
    setObjectName(QStringLiteral("editorToolRail"));
    m_column = new QVBoxLayout(this);
    m_column->setSpacing(12);
    m_column->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    // Created without a title, so addButton sets no tooltip. refresh supplies the tooltip,
    // accessible name and symbol, since all three depend on whether the rail is expanded.
    addButton(QStringLiteral("tool_sidebar_expand"), QString(),
              [this] { m_workspace.toggleLeftSidebarExpanded(); });
    for (const ToolLook& tool : kTools) {
        const EditorTool chosen = tool.tool;
        ChromeButton* button = addButton(QStringLiteral("tool_") + rawValue(tool.tool),
                                         QString::fromLatin1(tool.title),
                                         [this, chosen] { m_workspace.setActiveTool(chosen); });
        button->setSymbol(QString::fromLatin1(tool.symbol));
    }
    addButton(QStringLiteral("tool_layers_menu"), QStringLiteral("Layers"), [this] {
        m_workspace.toggleLeftSidebarLayersMenu();
    })->setSymbol(QStringLiteral("square.3.layers.3d"));

    m_layers = new QScrollArea;
    m_layers->setObjectName(QStringLiteral("layersMenu"));
    m_layers->setFrameShape(QFrame::NoFrame);
    m_layers->setWidgetResizable(true);
    m_layers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no scroll bars, the fade at the bottom edge is what tells that the list goes on.
    m_layers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_layers->viewport()->setAutoFillBackground(false);
    m_layers->setFixedWidth(180);
    // A child of the scroll area itself, not of its content, so it stays at the bottom edge while
    // the list scrolls beneath it.
    m_layersFade = new FadeEdge(m_layers);
    // Added between the two buttons so that the menu opens directly below "Layers" and pushes the
    // gallery button down.
    m_column->addWidget(m_layers);

    addButton(QStringLiteral("tool_media_gallery"), QStringLiteral("Media gallery"), [this] {
        // Reads the state at the moment of the click, so the drawer flips from what it is then,
        // not from what it was when the button was made.
        m_workspace.setMediaGalleryDrawerShown(!m_reads.state().panels.showMediaGalleryDrawer);
    })->setSymbol(QStringLiteral("photo.on.rectangle.angled"));

    // Registered only after the widgets exist, because both handlers use them without checking.
    followEditorChanges(reads, EditorChange::timeline, this, &EditorToolRail::rebuildLayersMenu);
    followEditorChanges(reads, EditorChange::everythingButTime(), this, &EditorToolRail::refresh);
    rebuildLayersMenu();
    refresh();
}

// The layout makes the rail the button's parent and so its owner; m_buttons holds plain pointers
// in creation order for refresh and control.
ChromeButton* EditorToolRail::addButton(const QString& controlID, const QString& title,
                                        std::function<void()> action)
{
    auto* button = new ChromeButton(m_reads, m_workspace, HoverArea::leftTool, controlID);
    button->setText(title);
    if (!title.isEmpty()) {
        button->setToolTip(title);
        button->setAccessibleName(title);
    }
    connect(button, &QAbstractButton::clicked, this, std::move(action));
    m_column->addWidget(button);
    m_buttons.push_back(button);
    return button;
}

// Finds the rail's own buttons only. The items of the layers menu are not in m_buttons, so their
// IDs give nullptr, as unknown ones do.
ChromeButton* EditorToolRail::control(const QString& controlID) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (ChromeButton* button : m_buttons)
        if (button->controlID() == controlID)
            return button;
    return nullptr;
}

QWidget* EditorToolRail::layersMenu() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_layers;
}

void EditorToolRail::rebuildLayersMenu()
{
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    const auto segments = screenSegments(m_reads.state().editorTimeline);
    if (segments.empty()) {
        auto* empty = new QLabel(QStringLiteral("No layers"));
        QFont f;
        f.setPixelSize(11);
        f.setWeight(QFont::Medium);
        empty->setFont(f);
        QPalette p = empty->palette();
        p.setColor(QPalette::WindowText, palette::white(0.42));
        empty->setPalette(p);
        empty->setContentsMargins(8, 8, 8, 0);
        list->addWidget(empty);
    }
    for (const TimelineClip& clip : segments) {
        auto* item = new LayerMenuItem(m_reads, m_workspace, clip);
        // The click handler outlives this loop and its segments, so it captures the ID by value.
        const QUuid id = clip.id;
        connect(item, &QAbstractButton::clicked, this, [this, id] { m_workspace.selectLayer(id); });
        list->addWidget(item);
    }
    list->addStretch();
    // The scroll area takes ownership of the new content and deletes the previous one, items and
    // connections included. m_layersContent must therefore be replaced along with it, before
    // refresh searches it.
    m_layers->setWidget(content);
    m_layersContent = content;
    const int contentHeight = list->sizeHint().height();
    m_layers->setFixedHeight(int(std::min<double>(contentHeight, kLayersMenuHeight)));
    m_layersFade->setVisible(contentHeight > kLayersMenuHeight + 0.5);
    // Placed after the height is fixed, since it is measured from the bottom: in a menu 242 high
    // the fade covers 224 to 242.
    m_layersFade->setGeometry(0, m_layers->height() - 18, m_layers->width(), 18);
    // The content has just been added, so the fade is lifted above it again.
    m_layersFade->raise();
    refresh();
}

void EditorToolRail::refresh()
{
    const bool expanded = m_reads.settings().isLeftSidebarExpanded();
    const EditorViewState& state = m_reads.state();
    // The margins complete the rail's width: 10 + 180 + 10 = 200 expanded, 6 + 32 + 6 = 44
    // collapsed.
    m_column->setContentsMargins(expanded ? 10 : 6, 12, expanded ? 10 : 6, 0);
    for (ChromeButton* button : m_buttons) {
        const QString& id = button->controlID();
        const bool isExpand = id == QLatin1String("tool_sidebar_expand");
        // The expand button stays a 32-wide icon even in the expanded rail.
        const bool showsTitle = expanded && !isExpand;
        ChromeButtonLook look;
        look.radius = 8;
        look.iconSize = 15;
        look.selectedFill = palette::white(0.14);
        look.hoveredFill = palette::white(0.10);
        look.selectedForeground = look.hoveredForeground = palette::white(1);
        look.idleForeground = palette::white(0.72);
        look.font.setPixelSize(12);
        look.font.setWeight(QFont::DemiBold);
        look.leadingAligned = showsTitle;
        button->setLook(look);
        button->setTitleVisible(showsTitle);
        button->setFixedSize(showsTitle ? 180 : 32, 32);
        bool selected = false;
        if (isExpand) {
            button->setSymbol(expanded ? QStringLiteral("sidebar.left")
                                       : QStringLiteral("sidebar.leading"));
            const QString help =
                expanded ? QStringLiteral("Collapse sidebar") : QStringLiteral("Expand sidebar");
            button->setToolTip(help);
            button->setAccessibleName(help);
        } else if (id == QLatin1String("tool_layers_menu")) {
            selected = state.chrome.isLeftSidebarLayersMenuExpanded;
        } else if (id == QLatin1String("tool_media_gallery")) {
            selected = state.panels.showMediaGalleryDrawer;
        } else {
            // What remains are the drawing tools. Their IDs were built from the same prefix and
            // raw value, so exactly the active tool's button matches.
            selected = id == QStringLiteral("tool_") + rawValue(state.tools.activeTool);
        }
        button->setSelected(selected);
    }
    // The menu needs the room of the expanded rail. Collapsing hides it but leaves its open state
    // alone, so it returns on expanding.
    m_layers->setVisible(expanded && state.chrome.isLeftSidebarLayersMenuExpanded);
    // With no clip selected the test stops before the optional is read, and all items are
    // deselected.
    if (m_layersContent)
        for (auto* item : m_layersContent->findChildren<ChromeButton*>())
            item->setSelected(state.selection.selectedScreenClipID &&
                              item->controlID() ==
                                  layerControlID(*state.selection.selectedScreenClipID));
}

} // namespace frambolt
