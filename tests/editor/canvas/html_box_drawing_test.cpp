// An HTML box in the live preview and in an export of the same editor, drawn by Debian's
// Chromium through the shipped renderer script and the pinned browser driver: quick edits of
// the box's code render one page at a time with the latest code winning, and an export made
// right after an edit draws the page the preview shows (or says why it cannot). Everything is
// real: ffmpeg media, Chromium, the exporters.

#include "editor/ui/preview/live_preview_stage_widget.h"

#include "editor/export/export_controller.h"
#include "editor/workspace/workspace_controller.h"
#include "media/frame_reader.h"
#include "render/text/chromium_html_renderer_service.h"
#include "render/text/html_annotation_snapshot.h"
#include "render/text/html_snapshot_cache.h"
#include "support/event_loop_waits.h"
#include "support/fixtures.h"
#include "support/image_compare.h"
#include "support/media_generator.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace frambolt {
namespace {

ChromiumHTMLRendererLocations checkoutRendererLocations()
{
    return chromiumHTMLRendererLocations({test::sourceTreePath(QStringLiteral("resources"))},
                                         test::sourceTreePath());
}

bool chromiumInstalled()
{
    return QFileInfo::exists("/usr/bin/chromium") &&
           QFileInfo::exists(checkoutRendererLocations().playwrightEntryCandidates.last());
}

// The real renderer behind a gate, counting the renders it runs and how many ran at once.
class CountedChromium {
public:
    CountedChromium() : m_service(checkoutRendererLocations()) {}

    // The renderer keeps the counter alive for renders still running after the test.
    static HTMLSnapshotCache::Renderer renderer(std::shared_ptr<CountedChromium> self)
    {
        return [self](const QString& document, QSizeF size, double scale) {
            {
                std::unique_lock lock(self->m_mutex);
                self->m_documents << document;
                self->m_mostAtOnce = std::max(self->m_mostAtOnce, ++self->m_running);
                self->m_opened.wait(lock, [&] { return self->m_open; });
            }
            // A minute for the browser to start on a loaded machine, not the editor's 8 s.
            auto picture = self->m_service.renderSnapshot(document, size, scale, 60);
            const std::lock_guard lock(self->m_mutex);
            --self->m_running;
            return picture;
        };
    }
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }
    QStringList documents() const
    {
        const std::lock_guard lock(m_mutex);
        return m_documents;
    }
    int mostAtOnce() const
    {
        const std::lock_guard lock(m_mutex);
        return m_mostAtOnce;
    }

private:
    ChromiumHTMLRendererService m_service;
    mutable std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
    QStringList m_documents;
    int m_running = 0;
    int m_mostAtOnce = 0;
};

// A page filled with `colour` (a gradient: rich text draws no gradients, so only Chromium's
// picture shows it), its word in the same colour (which the plain-text fallback shows), and
// a 60 px green stripe down its left side, whose share of the box depends on the layout.
QString page(const QString& colour)
{
    return QStringLiteral("<div style=\"width:100%;height:100%;background-image:linear-gradient("
                          "%1,%1);font:700 28px sans-serif;color:%1\"><div style=\"width:60px;"
                          "height:100%;background-image:linear-gradient(#00ff00,#00ff00)\">"
                          "Hi</div></div>")
        .arg(colour);
}

class HTMLBoxDrawingTest : public test::TempHomeTest {
protected:
    void open(std::shared_ptr<HTMLSnapshotCache> cache)
    {
        const QString source = home.filePath(QStringLiteral("Demo.mov"));
        ASSERT_TRUE(test::generateVideo(source, {320, 180, 24, 4, true}));
        EditorSession session;
        session.projectID = QUuid::createUuid();
        session.title = QStringLiteral("Demo");
        session.sourceURL = QUrl::fromLocalFile(source);
        session.timelineDuration = 4;
        session.timeline = TimelineProject::empty(QStringLiteral("Demo"));
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.name = QStringLiteral("Demo.mov");
        clip.sourceURL = QUrl::fromLocalFile(source);
        clip.duration = 4;
        session.timeline.tracks.front().clips.push_back(clip);
        FramboltEditorView::Options options;
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        m_editor = std::make_unique<FramboltEditorView>(session, m_settings, options);
        m_editor->controllers().workspace().changeStoredSettings([](EditorSettings& s) {
            s.setExportTarget(EditorExportTarget::video);
            s.setExportResolution(EditorExportResolution::p720);
            s.setExportFPS(EditorExportFPS::fps24);
            s.setExportVideoQuality(EditorExportQuality::high);
        });
        QDir().mkpath(folder());
        ExportController& exports = m_editor->controllers().exports();
        exports.setExportDirectory(QUrl::fromLocalFile(folder()));
        ExportController::ExportJobServices services;
        services.appendLog = [this](const QString& line) { m_log << line; };
        services.showToast = [this](const QString& message, double) { m_toasts << message; };
        services.reveal = [](const QUrl&, auto done) { done(true); };
        services.segmentTempRoot = home.filePath(QStringLiteral("Temp"));
        services.htmlSnapshots = cache;
        exports.setExportJobServices(services);

        const auto pictures =
            std::make_shared<BackgroundPictures>(QStringList{test::sourceTreePath("resources")});
        m_window.resize(1036, 600);
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_stage = new LivePreviewStageWidget(*m_editor, pictures, &m_window, cache);
        layout->addWidget(m_stage);
        m_window.show();
        m_editor->setPlaybackTime(1, false);
        ASSERT_TRUE(test::waitFor([&] {
            return !m_editor->state().livePreview.livePreviewMediaRect.isEmpty() &&
                   !m_stage->lastFrame().isNull();
        }));
        m_box.id = QUuid::createUuid();
        m_box.tool = EditorTool::html;
        m_box.lineWidth = 0;
        m_box.startTime = 0;
        m_box.duration = 10;
        m_box.geometry = AnnotationGeometry::rect({0.1, 0.2, 0.6, 0.5});
        m_box.htmlContent = page(QStringLiteral("#ff0000"));
        const QImage before = m_stage->lastFrame();
        m_editor->commitLook([&](EditorLookEdit& edit) { edit.annotations().push_back(m_box); });
        ASSERT_TRUE(test::waitFor([&] { return m_stage->lastFrame() != before; }));
    }

    // Edits the box's code and waits until the stage shows the edit (its plain text at least).
    void edit(const QString& html)
    {
        const QImage before = m_stage->lastFrame();
        m_editor->commitLook([&](EditorLookEdit& edit) {
            for (EditorAnnotation& a : edit.annotations())
                if (a.id == m_box.id)
                    a.htmlContent = html;
        });
        ASSERT_TRUE(test::waitFor([&] { return m_stage->lastFrame() != before; }));
    }

    // The box on the preview's stage, in its pixels (the stage is drawn at one pixel a point).
    QRectF previewBox() const
    {
        const QRectF media = m_editor->state().livePreview.livePreviewMediaRect;
        return {media.left() + 0.1 * media.width(), media.top() + 0.2 * media.height(),
                0.6 * media.width(), 0.5 * media.height()};
    }
    QColor previewColour(QPointF point) const
    {
        return m_stage->lastFrame().pixelColor(point.toPoint());
    }
    bool previewShows(QPointF point, QColor colour) const
    {
        const QColor c = previewColour(point);
        return std::abs(c.red() - colour.red()) < 30 && std::abs(c.green() - colour.green()) < 30 &&
               std::abs(c.blue() - colour.blue()) < 30;
    }

    QString exportVideo()
    {
        m_editor->controllers().exports().startExport(false);
        EXPECT_TRUE(
            test::waitFor([&] { return !m_editor->state().exportProgress.isExporting; }, 120000))
            << m_log.join('\n').toStdString();
        const QStringList files = QDir(folder()).entryList({QStringLiteral("*.mp4")});
        EXPECT_EQ(files.size(), 1) << m_log.join('\n').toStdString();
        return files.isEmpty() ? QString() : QDir(folder()).filePath(files.front());
    }
    static QImage frameAt(const QString& path, double seconds)
    {
        auto reader = FrameReader::open(path);
        if (!reader)
            return {};
        auto frame = (*reader)->frameAt(MediaTime::fromSeconds(seconds));
        return frame ? frame->image.convertToFormat(QImage::Format_RGB32) : QImage();
    }

    QString folder() const { return home.filePath(QStringLiteral("Exports")); }

    QSettings m_settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    std::unique_ptr<FramboltEditorView> m_editor;
    QWidget m_window;
    LivePreviewStageWidget* m_stage = nullptr;
    EditorAnnotation m_box;
    QStringList m_log, m_toasts;
};

// Five edits while the first page renders: the first page and the last are rendered, one
// after the other, and the stage ends on the last code's page.
TEST_F(HTMLBoxDrawingTest, QuickEditsRenderOnePageAtATimeAndTheLatestCodeWins)
{
    if (!chromiumInstalled())
        GTEST_SKIP() << "Chromium or the pinned playwright-core is missing: run scripts/setup";
    const auto chromium = std::make_shared<CountedChromium>();
    const auto openAtEnd = qScopeGuard([chromium] { chromium->open(); }); // never left waiting
    const auto cache = std::make_shared<HTMLSnapshotCache>(CountedChromium::renderer(chromium));
    open(cache);
    for (const char* colour : {"#ffff00", "#ff00ff", "#00ffff", "#0000ff"})
        edit(page(QString::fromLatin1(colour)));
    const QPointF centre = previewBox().center();
    EXPECT_FALSE(previewShows(centre, Qt::blue)); // plain text until the page is drawn

    chromium->open();
    ASSERT_TRUE(test::waitFor([&] { return previewShows(centre, Qt::blue); }, 90000));
    const QStringList rendered = chromium->documents();
    ASSERT_EQ(rendered.size(), 2);
    EXPECT_TRUE(rendered.front().contains(QStringLiteral("#ff0000")));
    EXPECT_TRUE(rendered.back().contains(QStringLiteral("#0000ff")));
    EXPECT_EQ(chromium->mostAtOnce(), 1);
    EXPECT_EQ(cache->rendersStarted(), 2);
}

// The export starts while the edit's page is still rendering for the preview: it waits for
// its own page, and its frame shows the box as the preview draws it once the page is there.
TEST_F(HTMLBoxDrawingTest, AnExportRightAfterAnEditDrawsTheBoxAsThePreviewDoes)
{
    if (!chromiumInstalled())
        GTEST_SKIP() << "Chromium or the pinned playwright-core is missing: run scripts/setup";
    const auto chromium = std::make_shared<CountedChromium>();
    chromium->open();
    const auto cache = std::make_shared<HTMLSnapshotCache>(CountedChromium::renderer(chromium));
    open(cache);
    ASSERT_TRUE(test::waitFor([&] { return previewShows(previewBox().center(), Qt::red); }, 90000));
    m_editor->commitLook([&](EditorLookEdit& edit) {
        edit.annotations().front().htmlContent = page(QStringLiteral("#ff8000"));
    });
    const QString output = exportVideo();
    ASSERT_FALSE(output.isEmpty());
    EXPECT_TRUE(m_toasts.filter(QStringLiteral("plain text")).isEmpty())
        << m_toasts.join('\n').toStdString();
    const QColor orange(255, 128, 0);
    ASSERT_TRUE(test::waitFor([&] { return previewShows(previewBox().center(), orange); }, 90000));

    const QImage exported = frameAt(output, 1);
    ASSERT_EQ(exported.size(), QSize(1280, 720));
    const double toExport = 1280.0 / m_stage->lastFrame().width();
    // Inside the box's rounded corners and antialiased edges.
    const QRectF inner = previewBox().adjusted(12, 12, -12, -12);
    const QRect exportedBox(
        QPoint(qRound(inner.left() * toExport), qRound(inner.top() * toExport)),
        QPoint(qRound(inner.right() * toExport), qRound(inner.bottom() * toExport)));
    const QImage exportedPart = exported.copy(exportedBox);
    const QImage previewPart =
        m_stage->lastFrame()
            .copy(inner.toAlignedRect())
            .convertToFormat(QImage::Format_RGB32)
            .scaled(exportedBox.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const test::ImageDifference difference = test::compareImages(exportedPart, previewPart);
    EXPECT_GE(difference.psnr, 25) << "the export's box differs from the preview's";
    EXPECT_EQ(exported.pixelColor(exportedBox.center()).red() > 200 &&
                  exported.pixelColor(exportedBox.center()).blue() < 60,
              true);
}

// Without Chromium the export still ends, its box drawn as plain text, and says why, once.
TEST_F(HTMLBoxDrawingTest, AnExportThatCannotDrawTheBoxSaysWhy)
{
    ChromiumHTMLRendererLocations locations = checkoutRendererLocations();
    locations.chromium = QStringLiteral("/nonexistent/chromium");
    auto service = std::make_shared<ChromiumHTMLRendererService>(locations, [](const QString&) {});
    const auto cache = std::make_shared<HTMLSnapshotCache>(
        [service](const QString& document, QSizeF size, double scale) {
            return renderedHTMLSnapshotImage(*service, document, size, scale);
        });
    cache->setFailureReason([service] { return service->failureReason(); });
    open(cache);
    ASSERT_FALSE(exportVideo().isEmpty());
    const QString told = QStringLiteral(
        "An HTML box is drawn as plain text in this export: Chromium is not installed.");
    EXPECT_EQ(m_toasts.filter(told).size(), 1) << m_toasts.join('\n').toStdString();
    EXPECT_EQ(m_log.filter(QStringLiteral("Editor: ") + told).size(), 1);
}

} // namespace
} // namespace frambolt
