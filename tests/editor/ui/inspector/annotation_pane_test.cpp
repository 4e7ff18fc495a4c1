// The annotation inspector over a real editor whose project is saved into a temporary home,
// shown in the real inspector panel with the standard panes: tabs following the selection,
// the groups each kind shows, colour swatches, the Animation tab's rows, rectangle fills with
// generated pictures and movies (drops, clearing, the first frame before the start), caption
// presets, typing bursts and the three actions, each read back from the saved file where it
// saves. Set FRAMBOLT_SCREENSHOT_DIR to keep pictures of the tabs.

#include "editor/ui/inspector/annotation/annotation_pane.h"
#include "editor/ui/inspector/annotation/annotation_swatch_grid.h"
#include "editor/ui/inspector/annotation/caption_preset_grid.h"
#include "editor/ui/inspector/annotation/caption_preset_picker.h"
#include "editor/ui/inspector/annotation/rect_fill_media_preview.h"
#include "editor/ui/inspector/annotation/annotation_shape_sections.h"
#include "editor/ui/inspector/annotation/annotation_tab_build.h"
#include "editor/ui/inspector/inspector_panel.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/ui/inspector/annotation/annotation_animation_rows.h"
#include "editor/ui/inspector/timing/timing_row_parts.h"

#include "editor/shell/frambolt_editor_view.h"
#include "editor/support/editor_test_support.h"
#include "editor/support/label_fit.h"
#include "editor/support/timeline_editing_test_support.h"
#include "editor/ui/editor_palette.h"
#include "project/timeline_queries.h"
#include "project/zel_project_service.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "editor/import/import_controller.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include "render/text/html_snapshot_cache.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Shared fixture for the annotation pane. A test calls open(), then showPanel(), then select();
// the lookups after that go through pane(), which stays null until an annotation's pane is on
// show. live() reads an annotation from the editor's memory and savedAnnotation() reads it from
// the project file, so a test can tell an edit that was made from one that was also stored.
class AnnotationPaneTest : public test::TempHomeTest {
protected:
    // Makes the two media files that the fills use, a movie and a small red picture, both inside
    // the temporary home. A fatal failure here keeps the test body from running, so no test starts
    // with a missing file.
    void SetUp() override
    {
        movie = home.filePath(QStringLiteral("take.mp4"));
        test::GeneratedVideo video;
        video.width = 64;
        video.height = 48;
        video.seconds = 2;
        video.withAudio = false;
        ASSERT_TRUE(test::generateVideo(movie, video));
        QImage picture(32, 24, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        ASSERT_TRUE(picture.save(home.filePath(QStringLiteral("fill.png"))));
    }

    // One 10 s segment holding `annotations`.
    void open(std::vector<EditorAnnotation> annotations)
    {
        const QUrl url = QUrl::fromLocalFile(movie);
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = url;
        // The timeline starts empty and gets one clip on the screen track, which is why open() can
        // take element 0 of the segments further down.
        session.timeline = TimelineProject::empty(QStringLiteral("annotations"));
        session.timeline.append(test::clipOf(url, 0, 10), TimelineTrackKind::screen);
        session.timelineDuration = 10;
        ZelEditorState look = test::minimalEditorState();
        // The annotations travel in their saved form, the same form that a project file holds, and
        // not as editor objects.
        look.annotations = serializeAnnotations(annotations);
        session.restoredState = look;
        FramboltEditorView::Options options;
        // Projects are created in the temporary home, so the file that saved() reads belongs to
        // this test alone.
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        view = std::make_unique<FramboltEditorView>(std::move(session), settings, options);
        view->openProjectFileOnAppear();
        view->startEditorOnAppear({}); // the change observers watch from here on
        // The id is read back from the timeline the editor now holds. select() needs it for each
        // annotation target, so open() must run before select().
        segment = screenSegments(view->state().editorTimeline).at(0).id;
        view->segmentState().applyEditorState(look, true, true, segment);
        // Handles queued events first and then waits for the writes they may have started, so a
        // test begins with a settled project file and undo history.
        QCoreApplication::processEvents();
        view->waitForPendingWrites();
    }

    // The real inspector panel in a dark window, the sidebar's width.
    InspectorPanel& showPanel(int width = 340)
    {
        // Calling this needs a view from open(), because the panel is built on it and on its
        // controllers.
        window = std::make_unique<QWidget>();
        window->setPalette(editor_palette::darkPalette());
        window->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window is the panel's Qt parent and deletes it, so the member holds a plain pointer.
        panel = new InspectorPanel(*view, view->controllers(), standardInspectorPanes(), nullptr,
                                   window.get());
        layout->addWidget(panel);
        window->resize(width, 1400);
        window->show();
        // An ASSERT macro needs a function that returns void. This one returns a reference, so a
        // window that never shows is recorded as a plain failure and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *panel;
    }
    // Selects through the same target type the timeline uses and then lets events run, so the
    // panel has changed its pane before the caller looks at it.
    void select(const EditorAnnotation& a)
    {
        view->selectTimelineClip(
            EditorTimelineSelectionTarget(selection::Annotation{segment, a.id}), false);
        QCoreApplication::processEvents();
    }
    // Null both before showPanel() and while the panel shows some other kind of pane. Call it
    // afresh after a change of selection instead of keeping the pointer.
    AnnotationPane* pane() const
    {
        return panel ? qobject_cast<AnnotationPane*>(panel->pane()) : nullptr;
    }
    // Needs an annotation on show. The tool is passed along because a title can depend on it: the
    // style tab reads "Text" for a text and "Blur Box" for a blur box.
    QStringList tabTitles() const
    {
        QStringList titles;
        for (AnnotationInspectorTab tab : pane()->tabs())
            titles << annotationInspectorTabTitle(tab, pane()->annotation()->tool);
        return titles;
    }
    // Finds a row by its annotation row name and by widget type, so a row of another type gives
    // null just like a missing one. The search starts at the pane's current content.
    template <class W = QWidget>
    W* row(const QString& name) const
    {
        // The pane deletes a replaced tab later: only the rows on show count.
        for (W* widget : pane()->content()->findChildren<W*>(annotationRowName(name)))
            return widget;
        return nullptr;
    }
    // Presses a tab with a real mouse click on the middle of its segment, so the tab control is
    // tested too. The tab must be among those offered: with Text, Layout and Animation, layout
    // gives index 1, while a tab not in the list would give 3, past the last segment.
    void pressTab(AnnotationInspectorTab tab)
    {
        // A local copy, since the search result and begin() must come from the same list for their
        // difference to be an index.
        const auto tabs = pane()->tabs();
        const int index = int(std::ranges::find(tabs, tab) - tabs.begin());
        QTest::mouseClick(pane()->tabControl(), Qt::LeftButton, {},
                          pane()->tabControl()->segmentRect(index).center().toPoint());
        QCoreApplication::processEvents();
    }
    // Returns a copy, so a caller can keep it and compare it with a later state. An unknown id
    // fails the test and gives a default annotation, which avoids reading past the end of the
    // list.
    EditorAnnotation live(const QUuid& id) const
    {
        const auto it = std::ranges::find(view->state().annotations, id, &EditorAnnotation::id);
        EXPECT_NE(it, view->state().annotations.end());
        return it == view->state().annotations.end() ? EditorAnnotation{} : *it;
    }
    // Decodes the project file as it is on disk once pending writes are done. A file that can't be
    // opened is passed on as empty bytes, and a failed decode is recorded as a test failure.
    ZelProjectFile saved()
    {
        view->waitForPendingWrites();
        QFile file(view->document().projectFileURL()->toLocalFile());
        auto decoded = ZelProjectService().decodeProject(
            file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        EXPECT_TRUE(decoded);
        return decoded.value_or(ZelProjectFile{});
    }
    // Looks through the editor state of each screen segment. An empty result is a valid answer
    // here: the delete test uses it to show that the annotation has left the file.
    std::optional<ZelAnnotation> savedAnnotation(const QUuid& id)
    {
        // The decoded file is kept in a local so that its timeline stays alive while the loop
        // walks over the clips.
        const ZelProjectFile file = saved();
        for (const TimelineClip& clip : screenSegments(*file.timeline))
            if (clip.editorState)
                for (const ZelAnnotation& a : clip.editorState->annotations)
                    if (a.id == id)
                        return a;
        return std::nullopt;
    }
    // Tests compare this count before and after an action, so steps that the setup may have left
    // don't matter.
    std::size_t undoSteps() const { return view->undoHistory().undoEntries().size(); }
    // Settling happens whether or not a picture is wanted, so a test goes through the same events
    // in both cases.
    void shoot(const QString& name)
    {
        test::settle();
        if (const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !dir.isEmpty())
            window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
    // Plays a file drop on a widget, with names relative to the temporary home. It returns only
    // when the imports are done and their events are handled, so the caller can check the result
    // at once.
    void drop(QWidget& target, const QStringList& files)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& name : files)
            urls << QUrl::fromLocalFile(home.filePath(name));
        data.setUrls(urls);
        const QPoint centre = target.rect().center();
        // A drop is preceded by a drag enter, as in a real drag. sendEvent() delivers before it
        // returns, so the events and the mime data can live on the stack.
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &enter);
        QDropEvent event(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &event);
        view->controllers().imports().waitForMediaImports();
        QCoreApplication::processEvents();
    }

    // An opaque red box that runs from 2 s to 6 s of the 10 s segment. Only the tool changes with
    // the argument; the geometry stays a rectangle, so a caller that wants a drawing must set a
    // path itself.
    static EditorAnnotation rectangle(EditorTool tool = EditorTool::rectangle)
    {
        EditorAnnotation a;
        a.id = QUuid::createUuid();
        a.tool = tool;
        a.geometry = AnnotationGeometry::rect({0.1, 0.1, 0.3, 0.2});
        a.color = {1, 0.23, 0.19, 1};
        a.lineWidth = 4;
        a.startTime = 2;
        a.duration = 4;
        return a;
    }

    // Settings go to a file in the temporary home and leave the user's own settings alone. The
    // home belongs to the base class and so exists before this initializer runs.
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    QString movie;
    // Set by open(); a selection made before that would name no segment.
    QUuid segment;
    // Declared before the window on purpose: members are destroyed in reverse order, so the window
    // and the panel inside it go before the view that the panel refers to.
    std::unique_ptr<FramboltEditorView> view;
    std::unique_ptr<QWidget> window;
    // Owned by the window. It is null until showPanel(), and pane() checks for that.
    InspectorPanel* panel = nullptr;
};

// Walks through the four kinds of layer and leaves each text on a tab other than style, so that a
// return to the style tab can only come from the new selection.
TEST_F(AnnotationPaneTest, TabsFollowTheSelectionAndEachNewSelectionOpensOnStyle)
{
    const EditorAnnotation text = test::textAnnotation(0, 5);
    const EditorAnnotation blur = rectangle(EditorTool::blur);
    const EditorAnnotation html = rectangle(EditorTool::html);
    const EditorAnnotation caption = test::captionAnnotation(5, 2, QStringLiteral("Hi"), {});
    open({text, blur, html, caption});
    showPanel();
    select(text);
    ASSERT_NE(pane(), nullptr);
    EXPECT_EQ(tabTitles(), (QStringList{"Text", "Layout", "Animation"}));
    EXPECT_NE(row(QStringLiteral("Text content")), nullptr);
    shoot(QStringLiteral("textpane-text-style"));

    pressTab(AnnotationInspectorTab::layout);
    // The stored choice and the tab on show are checked separately, because the pane could show
    // one tab while the state remembers another.
    EXPECT_EQ(view->state().inspectorTabs.selectedAnnotationInspectorTab,
              AnnotationInspectorTab::layout);
    EXPECT_EQ(pane()->shownTab(), AnnotationInspectorTab::layout);
    EXPECT_NE(row(QStringLiteral("Position")), nullptr);
    EXPECT_NE(row(QStringLiteral("Margin anchor")), nullptr);
    // The style rows must be gone, which shows that the layout tab replaced them and was not added
    // below them.
    EXPECT_EQ(row(QStringLiteral("Text content")), nullptr);
    shoot(QStringLiteral("textpane-text-layout"));

    // Another text offers the layout tab too, yet opens on its style tab.
    select(caption);
    EXPECT_EQ(tabTitles(), (QStringList{"Text", "Layout", "Animation"}));
    EXPECT_EQ(pane()->shownTab(), AnnotationInspectorTab::style);
    EXPECT_NE(row(QStringLiteral("Text content")), nullptr);
    select(text);
    // Leaves layout as the remembered tab, so the blur box selected next starts from a choice that
    // it doesn't offer.
    pressTab(AnnotationInspectorTab::layout);

    // A blur box offers no layout tab: it shows its style tab. Coming back, the text opens on
    // its style tab too: every new selection starts there.
    select(blur);
    EXPECT_EQ(tabTitles(), (QStringList{"Blur Box", "Animation"}));
    EXPECT_EQ(pane()->shownTab(), AnnotationInspectorTab::style);
    select(text);
    // The remembered choice itself is back on style. A pane that merely fell back for the blur box
    // would reopen the text on layout.
    EXPECT_EQ(view->state().inspectorTabs.selectedAnnotationInspectorTab,
              AnnotationInspectorTab::style);
    EXPECT_EQ(pane()->shownTab(), AnnotationInspectorTab::style);
    EXPECT_NE(row(QStringLiteral("Text content")), nullptr);
    // Sets up the same clash once more for the HTML box, which has no layout tab either.
    pressTab(AnnotationInspectorTab::layout);
    ASSERT_EQ(pane()->shownTab(), AnnotationInspectorTab::layout);

    select(html);
    EXPECT_EQ(tabTitles(), (QStringList{"HTML Element", "Animation"}));
    EXPECT_NE(row(QStringLiteral("HTML code")), nullptr);
    EXPECT_NE(row<InspectorSliderRow>(QStringLiteral("Corner radius")), nullptr);
    // An HTML box has a corner radius but no colour swatches.
    EXPECT_EQ(row(QStringLiteral("colourSwatches")), nullptr);
    // Its style reaches no other HTML layer.
    EXPECT_FALSE(pane()->applyToAllLayersButton().isEnabled());
    shoot(QStringLiteral("textpane-html-style"));

    // Where the renderer's helper program is missing, the box says so under its code.
    EXPECT_EQ(row(QStringLiteral("HTML renderer missing")), nullptr);
    // The drawing function yields no image, so no helper program is needed to run this part of the
    // test.
    auto snapshots = std::make_shared<HTMLSnapshotCache>(
        [](const QString&, QSizeF, double) { return std::optional<QImage>(); });
    const QString notice = QStringLiteral("HTML boxes draw as plain text: Chromium is not "
                                          "installed.");
    snapshots->setMissingHelperNotice([notice] { return std::optional(notice); });
    // Handed over while the HTML box is still selected. The note must appear without a new
    // selection and without a further round of events, as the lookup follows at once.
    panel->setHTMLSnapshots(snapshots);
    auto* note = row<QLabel>(QStringLiteral("HTML renderer missing"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), notice);
}

// Opens each tab of three layers in a narrow panel and checks widths and texts after layout has
// settled. The failure messages carry the tab title and tool number, as the same checks run many
// times.
TEST_F(AnnotationPaneTest, EveryTabFitsTheNarrowestSidebar)
{
    // The widest content each kind shows: a word-by-word caption with a stored width (active
    // word group, alignment rows, word timings), a rectangle with a video fill, an HTML box.
    EditorAnnotation caption = test::captionAnnotation(1, 4, QStringLiteral("Hi there"), {});
    caption.animationTimingRawValue = QStringLiteral("wordByWord");
    caption.textBoxWidthNormalized = 0.6;
    caption.textStartAnimationModeRawValue = QStringLiteral("wordByWord");
    EditorAnnotation box = rectangle();
    box.rectFillStyleRawValue = QStringLiteral("video");
    box.rectFillMediaURL = QUrl::fromLocalFile(movie);
    open({caption, box, rectangle(EditorTool::html)});
    // This is 32 pixels narrower than the 340 that the other tests use.
    InspectorPanel& shown = showPanel(308);
    // The loop runs over the editor's own list, so nothing in the body may add or remove
    // annotations. Selecting and changing tabs leave the list as it is.
    for (const EditorAnnotation& a : view->state().annotations) {
        select(a);
        ASSERT_NE(pane(), nullptr);
        for (AnnotationInspectorTab tab : pane()->tabs()) {
            pressTab(tab);
            test::settle();
            // Content wider than the viewport would be cut at the edge or need sideways scrolling.
            // The message gives the width that the content asks for.
            EXPECT_LE(shown.widget()->width(), shown.viewport()->width())
                << annotationInspectorTabTitle(tab, a.tool).toStdString() << " of " << int(a.tool)
                << " needs " << shown.widget()->minimumSizeHint().width();
            // Every label, segment and preset tile shows its whole text.
            EXPECT_EQ(test::cutTexts(*pane()).join(u'\n').toStdString(), "")
                << annotationInspectorTabTitle(tab, a.tool).toStdString() << " of " << int(a.tool);
            // A preset grid that falls to fewer columns is as tall as its rows.
            if (auto* grid = pane()->findChild<CaptionPresetGrid*>();
                grid && grid->isVisibleTo(pane())) {
                // The height is compared with what the grid asks for at its actual width. With
                // fewer columns the same tiles need more rows, and a grid that kept its old height
                // would cut off the last ones.
                EXPECT_EQ(grid->height(), grid->heightForWidth(grid->width()));
                for (const CaptionPresetTile* tile : grid->findChildren<CaptionPresetTile*>())
                    EXPECT_TRUE(grid->rect().contains(tile->geometry()))
                        << tile->accessibleName().toStdString();
            }
            // Tool and tab numbers are both part of the name, so no picture overwrites another.
            shoot(QStringLiteral("textpane-narrow-%1-%2").arg(int(a.tool)).arg(int(tab)));
        }
        // The actions keep their whole titles inside the pane, wrapping when they must.
        for (QPushButton* action : {&pane()->applyToAllLayersButton(), &pane()->resetAllButton(),
                                    &pane()->deleteButton()}) {
            // First the button must be as wide as its content asks for, then its right edge,
            // mapped into the pane, must not pass the pane's own. Either check alone would miss a
            // case: a full-width button that sticks out, or a squeezed one that stays inside.
            EXPECT_GE(action->width(), action->sizeHint().width()) << action->text().toStdString();
            EXPECT_LE(action->mapTo(pane(), QPoint(action->width(), 0)).x(), pane()->width())
                << action->text().toStdString();
        }
    }
}

// Compares the style rows of a rectangle, a blur box and a freehand drawing, and shows that a
// swatch replaces the hue but not the opacity.
TEST_F(AnnotationPaneTest, ShapeGroupsAndSwatchesKeepTheOpacityInOneStep)
{
    EditorAnnotation box = rectangle();
    // Half-transparent white, so the opacity kept by the swatch differs from the 1 that an opaque
    // colour would bring.
    box.color = {1, 1, 1, 0.5};
    const EditorAnnotation blur = rectangle(EditorTool::blur);
    EditorAnnotation drawing = rectangle(EditorTool::draw);
    // A drawing needs a path, so the rectangle geometry from the helper is replaced.
    drawing.geometry = AnnotationGeometry::path({{0.1, 0.1}, {0.4, 0.3}});
    open({box, blur, drawing});
    showPanel();
    select(box);
    ASSERT_NE(row<InspectorSliderRow>(QStringLiteral("Container shadow")), nullptr);
    auto* stroke = row<InspectorSliderRow>(QStringLiteral("Stroke"));
    ASSERT_NE(stroke, nullptr);
    // A rectangle may have a stroke of 0, meaning none. The drawing below starts at 1, since
    // without a stroke nothing of it would be left to see.
    EXPECT_EQ(stroke->minimum(), 0);
    // A translucent colour rings no swatch; a swatch keeps the 50 % opacity, in one step.
    auto* swatches = row<AnnotationSwatchGrid>(QStringLiteral("colourSwatches"));
    ASSERT_NE(swatches, nullptr);
    EXPECT_FALSE(swatches->ringedIndex());
    const std::size_t before = undoSteps();
    // Clicks the seventh swatch, as indexes start at 0.
    QTest::mouseClick(swatches, Qt::LeftButton, {}, swatches->swatchRect(6).center().toPoint());
    EXPECT_EQ(undoSteps(), before + 1);
    const RGBAColorData colour = live(box.id).color;
    // Red comes from the swatch and alpha from the old colour. The tolerance leaves room for
    // channels kept in steps of 1/255: 0.5 rounded to 128 of 255 reads back as about 0.502.
    EXPECT_NEAR(colour.red, 0.20, 0.005);
    EXPECT_NEAR(colour.alpha, 0.5, 0.005);
    EXPECT_NEAR(savedAnnotation(box.id)->color.green, 0.62, 0.005);
    shoot(QStringLiteral("textpane-rectangle-style"));

    select(blur);
    // A blur box has a width but neither shadow nor stroke; the drawing below is the reverse for
    // the last two rows, with a stroke and no width.
    EXPECT_EQ(row(QStringLiteral("Container shadow")), nullptr);
    EXPECT_EQ(row(QStringLiteral("Stroke")), nullptr);
    EXPECT_NE(row(QStringLiteral("Width")), nullptr);
    select(drawing);
    EXPECT_EQ(row<InspectorSliderRow>(QStringLiteral("Stroke"))->minimum(), 1);
    EXPECT_EQ(row(QStringLiteral("Width")), nullptr);
}

// Checks the limits of the Animation tab's values, partly through the rows and partly through the
// bindings behind them, and then the order of the rows on screen.
TEST_F(AnnotationPaneTest, StartValuesAndDurationRowsOfTheAnimationTab)
{
    // Lasts only 0.3 s, so that the caption's own length becomes the limit of the animation
    // duration.
    const EditorAnnotation caption = test::captionAnnotation(1, 0.3, QStringLiteral("Hi"), {});
    const EditorAnnotation box = rectangle();
    open({caption, box});
    showPanel();
    AnnotationInspectorBindings& inspector =
        view->controllers().inspectorBindings().annotationInspector();
    const auto& rows = transitionStartFieldRows();
    const TransitionStartFieldRow y = rows[2];
    // The rows are picked by index below, so this stops the test if their order ever changes.
    // Index 1 is then X and index 2 is Y.
    ASSERT_EQ(QString::fromLatin1(y.title), "Y");

    // Nothing selected: a start value changes nothing.
    std::size_t before = undoSteps();
    inspector.transitionStartValueBinding(y).set(40);
    EXPECT_EQ(undoSteps(), before);

    select(caption);
    pressTab(AnnotationInspectorTab::animation);
    auto* duration = row<InspectorSliderRow>(QStringLiteral("Animation duration"));
    ASSERT_NE(duration, nullptr);
    EXPECT_NEAR(duration->maximum(), 0.3, 1e-9);
    // The reset can't go past the slider's end, so it lands on the caption's 0.3 s.
    QTest::mouseClick(&duration->resetButton(), Qt::LeftButton);
    EXPECT_NEAR(*live(caption.id).animationDuration, 0.3, 1e-9);
    shoot(QStringLiteral("textpane-caption-animation"));

    before = undoSteps();
    // The two values lie on either side of a tolerance around 5. At 5.001 the distance is 0.001
    // and the value is stored; at 5.00005 it is 0.00005, which counts as 5 and clears the stored
    // value.
    inspector.transitionStartValueBinding(y).set(5.001);
    EXPECT_NEAR(live(caption.id).transitionStartY.value_or(0), 5.001, 1e-9);
    EXPECT_EQ(undoSteps(), before + 1);
    inspector.transitionStartValueBinding(y).set(5.00005);
    EXPECT_FALSE(live(caption.id).transitionStartY);
    // The value must be gone from the file as well, not saved as a 5.
    EXPECT_FALSE(savedAnnotation(caption.id)->transitionStartY);
    // Out of range input is held at the limit: 300 becomes 200.
    inspector.transitionStartValueBinding(rows[1]).set(300);
    EXPECT_EQ(live(caption.id).transitionStartX, 200);
    auto* timing = pane()->content()->findChild<AnnotationAnimationRows*>();
    ASSERT_NE(timing, nullptr);
    EXPECT_EQ(timing->startValues().row(TransitionStartField::scale).minimum(), -2);
    // One "Start animation" section, and the tab's rows in their place: start values, text
    // mode, then duration above the timing curve.
    EXPECT_EQ(pane()->content()->findChildren<TransitionStartValuesSection*>().size(), 1);
    // Compares the top edges in the pane's coordinates, because rows inside different sections
    // have positions that can't be compared directly. A smaller y is higher up.
    const auto below = [&](QWidget& upper, QWidget& lower) {
        return upper.mapTo(pane(), QPoint()).y() < lower.mapTo(pane(), QPoint()).y();
    };
    EXPECT_TRUE(below(timing->startValues(), timing->textModeRow()));
    EXPECT_TRUE(below(timing->textModeRow(), *duration));
    EXPECT_TRUE(below(*duration, timing->timingRow()));
    EXPECT_TRUE(below(timing->trimTrack(), timing->transitionRow()));

    // A rectangle has start values too, but no "Delay" row.
    select(box);
    pressTab(AnnotationInspectorTab::animation);
    EXPECT_EQ(row(QStringLiteral("Delay")), nullptr);
    EXPECT_NE(pane()->content()->findChild<TransitionStartValuesSection*>(), nullptr);
}

// Follows one rectangle's fill from a picture to an empty fill and on to a movie. The preview is
// looked up again after each change of fill, since the tab may have been rebuilt around a new one.
TEST_F(AnnotationPaneTest, FillMediaDropsClearAndShowsTheFirstFrameBeforeTheStart)
{
    EditorAnnotation box = rectangle();
    box.rectFillStyleRawValue = QStringLiteral("image");
    box.rectFillMediaURL = QUrl::fromLocalFile(home.filePath(QStringLiteral("fill.png")));
    open({box});
    showPanel();
    select(box);
    auto* preview = pane()->content()->findChild<RectFillMediaPreview*>();
    ASSERT_NE(preview, nullptr);
    // The picture is not there at once, so the test waits for it instead of checking right away.
    EXPECT_TRUE(test::waitFor([&] { return preview->hasPicture(); }));
    shoot(QStringLiteral("textpane-rectangle-image-fill"));

    // A movie dropped on an image fill lands in the library; the rectangle stays.
    const EditorAnnotation before = live(box.id);
    drop(*preview, {QStringLiteral("take.mp4")});
    // Compares the whole annotation with the copy taken before the drop, so a change to any
    // compared field would show, not just one to the fill.
    EXPECT_EQ(live(box.id), before);
    const QDir library(
        view->controllers().imports().prepareSharedMediaLibrary()->directory.toLocalFile());
    QStringList found;
    // Goes one level down: it gathers the names in the library folder and the files inside each of
    // its subfolders. For an entry that is a plain file the inner list is empty.
    for (const QFileInfo& info :
         QDir(library).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        found << info.fileName() << QDir(info.filePath()).entryList(QDir::Files);
    EXPECT_TRUE(found.join(u' ').contains(QStringLiteral("take")))
        << found.join(u' ').toStdString();

    // "Clear" keeps the style: the placeholder and the image button stay.
    auto* clear = row<QPushButton>(QStringLiteral("clearFill"));
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(clear, Qt::LeftButton);
    QCoreApplication::processEvents();
    // The media is gone while the style stays "image", both in the editor and in the file. The
    // empty fill therefore still knows which kind of media to ask for.
    EXPECT_FALSE(live(box.id).rectFillMediaURL);
    EXPECT_EQ(live(box.id).rectFillStyleRawValue, "image");
    EXPECT_EQ(savedAnnotation(box.id)->rectFillStyleRawValue, "image");
    preview = pane()->content()->findChild<RectFillMediaPreview*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->hasPicture());
    EXPECT_EQ(preview->placeholderText(), "Select a fill image");
    EXPECT_EQ(row<QPushButton>(QStringLiteral("pickFill"))->text(), "Set Custom Image");
    // With no media left there is nothing to clear, so the button goes away.
    EXPECT_EQ(row(QStringLiteral("clearFill")), nullptr);

    // A picked movie as a video fill: before the rectangle starts it shows frame 0.
    view->controllers().inspectorBindings().shapes().selectedRectangleFillStyleBinding().set(
        QStringLiteral("video"));
    // The file is handed over directly, so no file dialog has to be worked.
    pickRectangleFillFile(view->controllers().imports(), QUrl::fromLocalFile(movie),
                          AnnotationRectFillStyle::video);
    view->controllers().imports().waitForMediaImports();
    QCoreApplication::processEvents();
    // Fatal, because the next line reads the value.
    ASSERT_TRUE(live(box.id).rectFillMediaURL);
    EXPECT_NE(live(box.id).rectFillMediaURL->toLocalFile(), movie); // the library's copy
    // The rectangle starts at 2 s, so a playhead at 0.5 s gives a local time of -1.5 s. The
    // preview must ask for 0 instead, as a movie has no frame before its start.
    view->setPlaybackTime(0.5, false);
    QCoreApplication::processEvents();
    preview = pane()->content()->findChild<RectFillMediaPreview*>();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->request());
    EXPECT_EQ(preview->request()->localTime, 0);
    EXPECT_TRUE(test::waitFor([&] { return preview->hasPicture(); }));
    // The placeholder text follows the video style even while a picture is on show.
    EXPECT_EQ(preview->placeholderText(), "Upload a fill video");
    shoot(QStringLiteral("textpane-rectangle-video-fill"));
}

// Starts from a text that fits no preset, picks one with a click and checks that the header, the
// tile, the font menu and the saved file all agree.
TEST_F(AnnotationPaneTest, PresetTilesShowTheMatchAndApplyInOneStep)
{
    EditorAnnotation text = test::textAnnotation(0, 5);
    text.fontSize = 77; // matches no preset
    open({text});
    // A fixed font list stands in for the machine's, so the result doesn't depend on which fonts
    // are installed. It is set before the panel is built.
    view->setTextFonts({{}, [] { return QStringList{QStringLiteral("Bricolage Grotesque")}; }});
    showPanel();
    select(text);
    auto* presets = pane()->content()->findChild<CaptionPresetPicker*>();
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(presets->headerValueText(), "Custom");
    EXPECT_TRUE(std::ranges::none_of(presets->tiles(),
                                     [](CaptionPresetTile* t) { return t->isSelected(); }));
    QStringList titles;
    for (CaptionPresetTile* tile : presets->tiles())
        titles << title(tile->preset());
    // The count and both ends of the list are checked here; the third tile is checked by the click
    // below.
    EXPECT_EQ(titles.size(), 12);
    EXPECT_EQ(titles.first(), "Default");
    EXPECT_EQ(titles.last(), "System");

    const std::size_t before = undoSteps();
    CaptionPresetTile* bold = presets->tiles().at(2);
    QTest::mouseClick(bold, Qt::LeftButton, {}, bold->rect().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(undoSteps(), before + 1);
    presets = pane()->content()->findChild<CaptionPresetPicker*>();
    // The header shows the preset's title, while the annotation stores the full family name
    // "Bricolage Grotesque".
    EXPECT_EQ(presets->headerValueText(), "Bricolage");
    EXPECT_TRUE(presets->tiles().at(2)->isSelected());
    EXPECT_EQ(live(text.id).fontName, "Bricolage Grotesque");
    EXPECT_EQ(savedAnnotation(text.id)->fontName, "Bricolage Grotesque");
    // The font menu offers the system font as "System" and shows the chosen family.
    auto* font = row<QComboBox>(QStringLiteral("Font"));
    ASSERT_NE(font, nullptr);
    // The system font sits first under a plain name, so the current entry must be compared by text
    // and not by position.
    EXPECT_EQ(font->itemText(0), "System");
    EXPECT_EQ(font->currentText(), "Bricolage Grotesque");
}

// Types with real key events to see how the editor groups them, then deletes the annotation and
// brings it back with one undo.
TEST_F(AnnotationPaneTest, TypingIsOneStepPerBurstAndDeleteIsUndoneInOne)
{
    // Starts with no text, so the field shows its placeholder.
    const EditorAnnotation text = test::textAnnotation(0, 5, QString());
    open({text});
    showPanel();
    // Keyboard focus goes to a widget only in an active window, and the focus flag awaited below
    // depends on that.
    window->activateWindow();
    select(text);
    auto* field = row<QPlainTextEdit>(QStringLiteral("Text content"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText(), "Text annotation");
    field->setFocus();
    EXPECT_TRUE(
        test::waitFor([&] { return view->state().selection.isAnnotationTextFieldFocused; }));
    // Counted after the field has focus, so anything that focusing does is not mistaken for a
    // typing step.
    const std::size_t before = undoSteps();
    // Eleven key presses. The editor's own copy has the whole text at once, while saving waits for
    // the end of the burst.
    QTest::keyClicks(field, QStringLiteral("Hello there"));
    EXPECT_EQ(live(text.id).geometry.asText()->value, "Hello there");
    // The burst ends after a second without typing: one step, one save.
    EXPECT_TRUE(test::waitFor(
        [&] {
            // Each try waits for pending writes and reads the file again. The limit of 5 s leaves
            // ample room for the one second of quiet that ends a burst.
            const auto stored = savedAnnotation(text.id);
            return stored && stored->geometry.asText()->value == "Hello there";
        },
        5000));
    // Eleven keys give one step, not eleven. It is checked after the save, when the burst is known
    // to be over.
    EXPECT_EQ(undoSteps(), before + 1);
    shoot(QStringLiteral("textpane-text-typed"));

    // The full saved annotation is kept, to be compared with the one in the file after the undo.
    const std::optional<ZelAnnotation> beforeDelete = savedAnnotation(text.id);
    ASSERT_TRUE(beforeDelete);
    QTest::mouseClick(&pane()->deleteButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->state().annotations.empty());
    // The selection must go with the annotation, or it would point to an id that no longer exists.
    EXPECT_FALSE(view->state().selection.selectedAnnotationID);
    EXPECT_FALSE(savedAnnotation(text.id));
    view->undo();
    QCoreApplication::processEvents();
    ASSERT_EQ(view->state().annotations.size(), 1u);
    EXPECT_EQ(view->state().annotations[0].geometry.asText()->value, "Hello there");
    // Equal to the saved copy from before the delete, id included, since the lookup goes by the
    // old id.
    EXPECT_EQ(savedAnnotation(text.id), beforeDelete);
}

} // namespace
} // namespace frambolt
