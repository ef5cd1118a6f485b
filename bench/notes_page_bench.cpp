// The Notes page on a 50 KB note: rendering the preview, one keystroke in the editor (handled and painted, the
// preview re-rendered with it), and the autosave write that follows a pause. QUOREL_BENCH_NOTE_KB changes the
// note's size.
#include "database/database.h"
#include "services/note_service.h"
#include "ui/pages/notes/note_markdown.h"
#include "ui/pages/notes/note_preview.h"
#include "ui/pages/notes/notes_page.h"
#include "ui/pages/page_helpers.h"
#include "ui/tasks/task_runner.h"
#include "ui/theme/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// Markdown of roughly `bytes` bytes with what notes hold: headings, paragraphs with emphasis and wiki links,
// lists, a table and fenced code.
QString sample_note(int bytes) {
    QString text = QStringLiteral("# Reading notes\n\n");
    for (int section = 1; text.size() < bytes; ++section) {
        text += QStringLiteral("## Section %1\n\n").arg(section);
        text += QStringLiteral(
            "The council met at **Chalcedon** in 451 and defined the faith *in two natures*, against [[Eutyches]] "
            "and with the [[Tome of Leo|Tome]] of the bishop of Rome; see also [[Council of Ephesus#Canons]].\n\n");
        text += QStringLiteral(
            "- Cyril of Alexandria, second letter to Nestorius\n- Leo, Tome to Flavian\n"
            "- The definition, read at the fifth session\n\n");
        text += QStringLiteral(
            "| Council | Year | Question |\n|---|---|---|\n| Nicaea | 325 | Arius |\n"
            "| Constantinople | 381 | the Spirit |\n| Ephesus | 431 | Theotokos |\n\n");
        text += QStringLiteral("```\nhomoousios -> of one substance\nhypostasis -> person\n```\n\n");
    }
    return text;
}

int note_bytes() {
    return 1024 * (qEnvironmentVariableIsSet("QUOREL_BENCH_NOTE_KB")
                       ? qEnvironmentVariableIntValue("QUOREL_BENCH_NOTE_KB")
                       : 50);
}

struct Library {
    QTemporaryDir dir;
    std::unique_ptr<quorel::Database> db;
    std::unique_ptr<quorel::NoteService> notes;
    // Goes first: it waits for the writes still queued.
    quorel::TaskRunner tasks;

    Library() {
        db = std::make_unique<quorel::Database>(dir.filePath(QStringLiteral("notes_bench.db")));
        db->initialize();
        notes = std::make_unique<quorel::NoteService>(*db);
        // Other notes for the backlink and title look-ups to scan.
        for (int i = 0; i < 200; ++i) {
            notes->create(QStringLiteral("Note %1").arg(i),
                          QStringLiteral("See [[Reading notes]] and [[Note %1]].\n").arg(i + 1).repeated(20));
        }
        notes->create(QStringLiteral("Reading notes"), sample_note(note_bytes()));
    }
};

double elapsed_ms(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void report(benchmark::State& state, double worst_ms) {
    state.counters["worst_ms"] = worst_ms;
    state.counters["note_kb"] = note_bytes() / 1024.0;
}

// The slowest, the 99th percentile and the median of the iterations' times.
void report(benchmark::State& state, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    report(state, times.back());
    state.counters["p99_ms"] = times[times.size() * 99 / 100];
    state.counters["median_ms"] = times[times.size() / 2];
}

// The whole note rendered from nothing (opening it, or a theme switch): Markdown to HTML, into the preview, laid
// out in full and painted, all pending pieces rendered at once.
void BM_PreviewRenderWhole(benchmark::State& state) {
    const QString body = sample_note(note_bytes());
    quorel::NotePreview preview;
    preview.resize(520, 720);
    preview.show();
    double worst = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        preview.reset();
        preview.show_markdown(body);
        preview.finish();
        benchmark::DoNotOptimize(preview.document()->documentLayout()->documentSize());
        preview.viewport()->repaint();
        worst = std::max(worst, elapsed_ms(start));
    }
    report(state, worst);
}
BENCHMARK(BM_PreviewRenderWhole)->Unit(benchmark::kMillisecond);

// The same as the preview does it: the first step shows the top of the note, the rest fills in over later turns
// of the event loop. Times one whole fill; the counters give the first step and the longest turn.
void BM_PreviewRenderInSteps(benchmark::State& state) {
    const QString body = sample_note(note_bytes());
    quorel::NotePreview preview;
    preview.resize(520, 720);
    preview.show();
    std::vector<double> first_steps;
    double longest_turn = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        preview.reset();
        preview.show_markdown(body);
        preview.viewport()->repaint();
        first_steps.push_back(elapsed_ms(start));
        while (preview.pending()) {
            const auto turn = std::chrono::steady_clock::now();
            QApplication::processEvents();
            longest_turn = std::max(longest_turn, elapsed_ms(turn));
        }
    }
    std::sort(first_steps.begin(), first_steps.end());
    state.counters["first_step_worst_ms"] = first_steps.back();
    state.counters["longest_turn_ms"] = longest_turn;
    state.counters["note_kb"] = note_bytes() / 1024.0;
}
BENCHMARK(BM_PreviewRenderInSteps)->Unit(benchmark::kMillisecond);

// The live preview after an edit in the middle of the note, laid out in full and painted.
void BM_PreviewRenderEdit(benchmark::State& state) {
    QString body = sample_note(note_bytes());
    quorel::NotePreview preview;
    preview.resize(520, 720);
    preview.show();
    preview.show_markdown(body);
    preview.finish();
    const qsizetype middle = body.indexOf(QStringLiteral("in two natures"), body.size() / 2);
    std::vector<double> times;
    for (auto _ : state) {
        body.insert(middle, QLatin1Char('a'));
        const auto start = std::chrono::steady_clock::now();
        preview.show_markdown(body);
        benchmark::DoNotOptimize(preview.document()->documentLayout()->documentSize());
        preview.viewport()->repaint();
        times.push_back(elapsed_ms(start));
    }
    report(state, times);
}
BENCHMARK(BM_PreviewRenderEdit)->Unit(benchmark::kMillisecond);

void BM_MarkdownToHtml(benchmark::State& state) {
    const QString body = sample_note(note_bytes());
    for (auto _ : state) {
        benchmark::DoNotOptimize(quorel::note_html(body));
    }
}
BENCHMARK(BM_MarkdownToHtml)->Unit(benchmark::kMillisecond);

// One typed character in the middle of the note, from the key press until the page has repainted: the editor,
// the preview, the status line, the context with its backlinks.
void BM_Keystroke(benchmark::State& state) {
    Library library;
    quorel::NotesPage page(*library.notes, library.tasks);
    page.resize(1200, 860);
    page.show();
    page.findChild<quorel::NotePreview*>()->finish();
    QApplication::processEvents();
    auto* editor = page.findChild<QPlainTextEdit*>(QStringLiteral("NotesEditor"));
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(editor->document()->characterCount() / 2);
    editor->setTextCursor(cursor);
    editor->setFocus();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(editor, &press);
        QApplication::sendEvent(editor, &release);
        page.repaint();
        QApplication::processEvents();
        times.push_back(elapsed_ms(start));
    }
    report(state, times);
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMillisecond)->Iterations(300);

// The autosave after a pause, as the interface thread sees it: the note handed to the ordered queue (the write
// itself is BM_NoteWrite).
void BM_AutosaveWrite(benchmark::State& state) {
    Library library;
    quorel::NotesPage page(*library.notes, library.tasks);
    auto* editor = page.findChild<QPlainTextEdit*>(QStringLiteral("NotesEditor"));
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        editor->moveCursor(QTextCursor::End);
        editor->insertPlainText(QStringLiteral("x"));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        page.save();
        worst = std::max(worst, elapsed_ms(start));
    }
    report(state, worst);
}
BENCHMARK(BM_AutosaveWrite)->Unit(benchmark::kMillisecond)->Iterations(100);

// The write itself, as the background writer does it: the version of the previous state, the note, its index
// entry and the commit.
void BM_NoteWrite(benchmark::State& state) {
    Library library;
    const qint64 id = library.notes->with_title(QStringLiteral("Reading notes")).first().integer(QStringLiteral("id"));
    QString body = sample_note(note_bytes());
    double worst = 0;
    for (auto _ : state) {
        body += QLatin1Char('x');
        const auto start = std::chrono::steady_clock::now();
        library.notes->update(id, QStringLiteral("Reading notes"), body);
        worst = std::max(worst, elapsed_ms(start));
    }
    report(state, worst);
}
BENCHMARK(BM_NoteWrite)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    quorel::apply_theme(application, QStringLiteral("dark"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
