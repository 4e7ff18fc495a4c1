// The project-JSON editor on a large project: loading its text with colouring and one
// keystroke mid-text with its recolouring, against a bare QPlainTextEdit::setPlainText of the
// same text measured in the same run.

#include "bench_support.h"
#include "editor/ui/code/json_code_editor.h"
#include "project/zel_project_service.h"
#include "sample_project.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <memory>

using namespace frambolt;

namespace {

constexpr int kClips = 100;
constexpr int kAnnotationsPerClip = 20;

struct Fixture {
    // Both editors are shown and their first events handled here, so that the cost of a first show
    // stays out of the timed loops.
    Fixture()
    {
        ZelProjectFile project = bench::sampleProject(kClips, kAnnotationsPerClip);
        project.editorState.annotations.clear(); // 2,000 annotations, all in the clips
        text = QString::fromUtf8(*ZelProjectService().encodedData(project));
        bare.resize(720, 700);
        bare.show();
        editor.resize(720, 700);
        editor.show();
        QCoreApplication::processEvents();
    }

    QString text;
    QPlainTextEdit bare;
    JSONCodeEditor editor;
    CodeModeTextStore store;
    // Shared by the benchmarks and raised before each use, so that no load repeats an earlier
    // number.
    int revision = 0;
};

// A pointer, so that the widgets can be made after the application object and destroyed before it.
std::unique_ptr<Fixture> g_fixture;

Fixture& fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void BM_BareSetPlainText(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.bare.setPlainText(f.text);
        // Inside the timed loop, so that work the new text leaves to the event loop counts as part
        // of the load.
        QCoreApplication::processEvents();
    }
    state.counters["lines"] = f.bare.document()->blockCount();
    state.counters["MB"] = double(f.text.size()) / 1e6;
}

void BM_ColouredLoad(benchmark::State& state)
{
    Fixture& f = fixture();
    f.store.text = f.text;
    for (auto _ : state) {
        f.editor.applyOwnerState(f.store, ++f.revision, QString(), false);
        QCoreApplication::processEvents();
    }
}

// One character typed in the middle of the text (a string value), its line recoloured and the
// deferred pass run; the character is taken out again untimed.
void BM_KeystrokeMidText(benchmark::State& state)
{
    Fixture& f = fixture();
    f.store.text = f.text;
    f.editor.applyOwnerState(f.store, ++f.revision, QString(), false);
    QTextDocument* document = f.editor.document();
    const QTextBlock middle = document->findBlockByNumber(document->blockCount() / 2);
    // Just past the line's first quote: with the quote at index 4 this is the line's start + 5.
    // Without a quote, -1 + 1 gives the line's start.
    const int at = middle.position() + int(middle.text().indexOf(u'"')) + 1;
    for (auto _ : state) {
        QTextCursor cursor(document);
        cursor.setPosition(at);
        cursor.insertText(QStringLiteral("x"));
        // Running a deferred pass here charges it to the keystroke that caused it.
        if (f.editor.hasPendingHighlight())
            f.editor.applyHighlighting();
        // Taking the character out restores the text's length, so `at` stays right for the next
        // iteration.
        state.PauseTiming();
        cursor.setPosition(at);
        cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        f.editor.applyHighlighting();
        state.ResumeTiming();
    }
}

// A fixed count becomes part of the benchmark's name ("/iterations:3"), by which the summary looks
// it up; change one without the other and its ratio is silently left out.
BENCHMARK(BM_BareSetPlainText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ColouredLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KeystrokeMidText)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object is made, which reads it; a platform already set is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::runBenchmarks<QApplication>(
        argc, argv, [] { fixture(); },
        [](const bench::TimesReporter& times) {
            std::printf("\nProject JSON of %d clips, %d annotations (%.1f MB); reference: a bare "
                        "QPlainTextEdit::setPlainText of it\n",
                        kClips, kClips * kAnnotationsPerClip, double(fixture().text.size()) / 1e6);
            bench::printRatio(times, "BM_ColouredLoad/iterations:3",
                              "BM_BareSetPlainText/iterations:3", "<= 3x");
            // If the bare load takes 100 ms, a keystroke may take 2 ms.
            bench::printRatio(times, "BM_KeystrokeMidText/iterations:30",
                              "BM_BareSetPlainText/iterations:3", "<= 0.02x");
            std::fflush(stdout);
            // The application object is local to runBenchmarks, so the widgets have to go before
            // that returns.
            g_fixture.reset();
        });
}
