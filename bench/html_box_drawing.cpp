// How long an HTML box's code edit takes to reach the live preview's stage as Chromium's page:
// an editor shows a picture segment with one HTML box on a 1280x720 stage, and a burst of
// edits is typed into the box's code (eight edits 80 ms apart, each a page of another colour);
// the time runs from the last edit until the stage's frame shows the last edit's page. The
// renders go through the editor's snapshot cache and the shipped renderer script driving
// Debian's Chromium (as the application does, with its 8 s time-out). Printed: the median and
// the worst of five bursts (goal: on screen within 3 s, with the machine's cores as the process
// finds them: pin it with `taskset -c 0-4` for five cores), the renders each burst started
// (one at a time: the first edit's, then the latest one's whenever a render ends), and the
// median beside one bare render of the same page by the same script, measured in this run
// (the floor an edit cannot beat).
//
// Needs Chromium and the pinned driver (scripts/setup):
//   QT_QPA_PLATFORM=offscreen taskset -c 0-4 build/release/bench/bench_html_box_drawing

#include "editor/shell/frambolt_editor_view.h"
#include "editor/ui/preview/live_preview_stage_widget.h"
#include "render/text/chromium_html_renderer_service.h"
#include "render/text/html_annotation_snapshot.h"
#include "render/text/html_snapshot_cache.h"

#include "support/checkout_directory.h"
#include "support/goal_line.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace frambolt;

namespace {

constexpr QSize kStage(1280, 720);
constexpr int kBursts = 5;
constexpr int kEditsPerBurst = 8;
constexpr int kEditGapMs = 80;
constexpr int kGiveUpMs = 30000;

ChromiumHTMLRendererLocations rendererLocations()
{
    const QString checkout = bench::checkoutDirectory();
    return chromiumHTMLRendererLocations({QDir(checkout).filePath("resources")}, checkout);
}

// A full page of `colour` (a gradient, which only Chromium's page shows) with a line of text.
QString page(const QColor& colour, int edit)
{
    return QStringLiteral("<div style=\"width:100%;height:100%;background-image:linear-gradient("
                          "%1,%1);font:600 24px sans-serif;color:#fff\">Edit %2</div>")
        .arg(colour.name())
        .arg(edit);
}

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Editor {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    std::shared_ptr<ChromiumHTMLRendererService> service =
        std::make_shared<ChromiumHTMLRendererService>(rendererLocations());
    std::shared_ptr<HTMLSnapshotCache> cache = std::make_shared<HTMLSnapshotCache>(
        [service = service](const QString& document, QSizeF size, double scale) {
            return renderedHTMLSnapshotImage(*service, document, size, scale);
        });
    std::unique_ptr<FramboltEditorView> view;
    QWidget window;
    LivePreviewStageWidget* stage = nullptr;
    QUuid box = QUuid::createUuid();

    Editor()
    {
        QImage slide(kStage, QImage::Format_RGB32);
        slide.fill(QColor(60, 60, 70));
        const QString slidePath = dir.filePath(QStringLiteral("slide.png"));
        slide.save(slidePath);
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.timeline = TimelineProject::empty(QStringLiteral("HTML"));
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.name = QStringLiteral("slide.png");
        clip.sourceURL = QUrl::fromLocalFile(slidePath);
        clip.duration = 10;
        session.timeline.append(clip, TimelineTrackKind::screen);
        session.timelineDuration = 10;
        FramboltEditorView::Options options;
        const QUrl projects = QUrl::fromLocalFile(dir.path());
        options.projectsDirectory = [projects]() -> std::expected<QUrl, QString> {
            return projects;
        };
        view = std::make_unique<FramboltEditorView>(session, settings, options);
        window.resize(kStage.width() + 2 * int(kLivePreviewCanvasInset),
                      kStage.height() + 2 * int(kLivePreviewCanvasInset));
        const auto pictures = std::make_shared<BackgroundPictures>(
            QStringList{QDir(bench::checkoutDirectory()).filePath("resources")});
        stage = new LivePreviewStageWidget(*view, pictures, &window, cache);
        stage->resize(window.size());
        window.show();
        view->setPlaybackTime(1, false);
        waitUntil([&] {
            return !view->state().livePreview.livePreviewMediaRect.isEmpty() &&
                   !stage->lastFrame().isNull();
        });
        EditorAnnotation a;
        a.id = box;
        a.tool = EditorTool::html;
        a.lineWidth = 0;
        a.startTime = 0;
        a.duration = 10;
        a.geometry = AnnotationGeometry::rect({0.1, 0.2, 0.6, 0.5});
        a.htmlContent = page(Qt::gray, 0);
        view->commitLook([&](EditorLookEdit& edit) { edit.annotations().push_back(a); });
        waitUntil([&] { return shows(Qt::gray); });
    }

    static bool waitUntil(const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > kGiveUpMs)
                return false;
            waitMs(5);
        }
        return true;
    }

    void edit(const QString& html)
    {
        view->commitLook([&](EditorLookEdit& edit) {
            for (EditorAnnotation& a : edit.annotations())
                if (a.id == box)
                    a.htmlContent = html;
        });
    }

    bool shows(const QColor& colour) const
    {
        const QRectF media = view->state().livePreview.livePreviewMediaRect;
        const QImage& frame = stage->lastFrame();
        if (frame.isNull() || media.isEmpty())
            return false;
        const double ratio = frame.width() / view->state().livePreview.livePreviewStageSize.width();
        const QPointF centre(media.left() + 0.4 * media.width(),
                             media.top() + 0.6 * media.height());
        const QColor c = frame.pixelColor((centre * ratio).toPoint());
        return std::abs(c.red() - colour.red()) < 12 && std::abs(c.green() - colour.green()) < 12 &&
               std::abs(c.blue() - colour.blue()) < 12;
    }
};

int availableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const ChromiumHTMLRendererLocations locations = rendererLocations();
    if (!QFileInfo::exists(locations.chromium) ||
        !QFileInfo::exists(locations.playwrightEntryCandidates.last())) {
        std::printf("Chromium or the pinned playwright-core is missing: run scripts/setup\n");
        return 1;
    }
    std::printf("cores available: %d\n", availableCores());

    // The reference: one render of the same page by the same script, no editor (the first of
    // three warms the disk cache and is left out).
    ChromiumHTMLRendererService bare(locations);
    std::vector<double> bareSeconds;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        const auto picture = renderedHTMLSnapshotImage(bare, page(QColor(200, 30, 30), i),
                                                       QSizeF(0.6 * 1100, 0.5 * 620), 1);
        if (!picture) {
            std::printf("the bare render failed: %s\n", qPrintable(bare.failureReason()));
            return 1;
        }
        if (i > 0)
            bareSeconds.push_back(clock.nsecsElapsed() / 1e9);
    }
    const double bareRender = median(bareSeconds);
    std::printf("one bare render of the page: %.2f s\n", bareRender);

    auto* editor = new Editor; // kept to the end: its widgets go before the application
    std::vector<double> onScreen;
    int mostRenders = 0;
    for (int burst = 0; burst < kBursts; ++burst) {
        const int rendersBefore = editor->cache->rendersStarted();
        QColor last;
        QElapsedTimer clock;
        for (int e = 0; e < kEditsPerBurst; ++e) {
            last = QColor::fromHsv((burst * kEditsPerBurst + e) * 37 % 360, 220, 220);
            editor->edit(page(last, e));
            clock.start();
            if (e + 1 < kEditsPerBurst)
                waitMs(kEditGapMs);
        }
        if (!Editor::waitUntil([&] { return editor->shows(last); })) {
            std::printf("burst %d: the last edit's page never reached the stage: %s\n", burst + 1,
                        qPrintable(editor->cache->failureReason()));
            return 1;
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        // The renders of the burst have ended once its last page shows.
        const int renders = editor->cache->rendersStarted() - rendersBefore;
        mostRenders = std::max(mostRenders, renders);
        onScreen.push_back(seconds);
        std::printf("burst %d: last edit on screen after %.2f s, %d renders\n", burst + 1, seconds,
                    renders);
    }
    const double typical = median(onScreen);
    const double worst = *std::max_element(onScreen.begin(), onScreen.end());
    std::printf("edit to drawing on screen, median beside one bare render: %.2fx\n",
                typical / bareRender);
    bool met = bench::printGoal("HTML box edit to drawing on screen, median of 5 bursts", typical,
                                bench::GoalOp::atMost, 3, "s");
    met &= bench::printGoal("HTML box edit to drawing on screen, worst of 5 bursts", worst,
                            bench::GoalOp::atMost, 3, "s");
    std::printf("renders started per burst of %d edits, most: %d\n", kEditsPerBurst, mostRenders);
    return met ? 0 : 1;
}
