#include "services/text_recognition_service.h"

#include "config/database_error.h"
#include "config/errors.h"
#include "config/quoted.h"
#include "database/database.h"
#include "services/library_service.h"
#include "services/pdf_page_renderer.h"
#include "services/tesseract_engine.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quorel {

namespace {

QStringList split_tags(const QString& tags) {
    QStringList parts;
    for (const QString& part : tags.split(QLatin1Char(','))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty()) {
            parts.append(trimmed);
        }
    }
    return parts;
}

// Tesseract may be built with OpenMP, and its LSTM asks for a team of threads on every line; beside a pool of
// instances those teams only spin and compete. The pool is the parallelism, so OpenMP is told to run no parallel
// region with more than one thread (it has no other user in this program). Looked up at run time: a Tesseract
// without OpenMP brings no such function.
void single_openmp_thread() {
    using SetLevels = void (*)(int);
    static const auto set_levels = reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (set_levels != nullptr) {
        set_levels(0);
    }
}

// The pages over the pool: each thread owns its renderer (a cloned engine context and its own open document)
// and its Tesseract instance, and takes the next page number until none is left.
struct Pool {
    const PdfRenderSource* source = nullptr;
    const RecognitionOptions* options = nullptr;
    std::int64_t max_pixels = 0;
    const std::vector<int>* pages = nullptr;  // 0-based page numbers to recognise
    std::vector<QString>* texts = nullptr;    // by position in `pages`
    const std::function<void(int, int)>* progress = nullptr;
    const std::function<bool()>* cancelled = nullptr;

    std::atomic<size_t> next{0};
    std::atomic_bool stop{false};
    std::mutex mutex;  // guards everything below and serialises progress calls
    int done = 0;
    QString error;
    QStringList warnings;

    bool halted() const { return stop.load() || (*cancelled && (*cancelled)()); }

    void fail(const QString& message) {
        const std::lock_guard lock(mutex);
        if (error.isEmpty()) {
            error = message;
        }
        stop.store(true);
    }

    void run() {
        single_openmp_thread();
        try {
            PdfPageRenderer renderer(*source);
            TesseractEngine engine(options->data_path, options->languages);
            const std::function<bool()> interrupted = [this] { return halted(); };
            while (!halted()) {
                const size_t slot = next.fetch_add(1);
                if (slot >= pages->size()) {
                    break;
                }
                const int page = (*pages)[slot];
                const GreyPage image = renderer.render(page, options->dpi, max_pixels);
                QString text = engine.recognise(image, interrupted);
                const std::lock_guard lock(mutex);
                if (image.dpi < options->dpi) {
                    warnings.append(QStringLiteral("Page %1 is too large to render at %2 dpi; it was read at %3 dpi.")
                                        .arg(page + 1)
                                        .arg(options->dpi)
                                        .arg(image.dpi));
                }
                (*texts)[slot] = std::move(text);
                ++done;
                if (*progress && !stop.load()) {
                    (*progress)(done, static_cast<int>(pages->size()));
                }
            }
        } catch (...) {
            fail(failure_sentence(std::current_exception()));
        }
    }
};

}  // namespace

TextRecognitionService::TextRecognitionService(Database& db, const LibraryService& library)
    : db_(&db), library_(&library) {}

const QList<RecognitionLanguage>& TextRecognitionService::languages() {
    static const QList<RecognitionLanguage> known{
        {QStringLiteral("eng"), QStringLiteral("English"), QStringLiteral("tesseract-ocr-eng")},
        {QStringLiteral("lat"), QStringLiteral("Latin"), QStringLiteral("tesseract-ocr-lat")},
        {QStringLiteral("grc"), QStringLiteral("Ancient Greek"), QStringLiteral("tesseract-ocr-grc")},
        {QStringLiteral("heb"), QStringLiteral("Hebrew"), QStringLiteral("tesseract-ocr-heb")},
    };
    return known;
}

QString TextRecognitionService::default_data_path() {
    QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty()) {
        return prefix;
    }
    for (const char* folder :
         {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata", "/usr/share/tessdata"}) {
        if (QFileInfo(QString::fromLatin1(folder)).isDir()) {
            return QString::fromLatin1(folder);
        }
    }
    return QStringLiteral("/usr/share/tesseract-ocr/5/tessdata");
}

void TextRecognitionService::check_languages(const QStringList& codes, const QString& data_path) {
    if (codes.isEmpty()) {
        throw InvalidInput(QStringLiteral("Choose at least one language for text recognition."));
    }
    const QDir folder(data_path.isEmpty() ? default_data_path() : data_path);
    for (const QString& code : codes) {
        const auto known = std::find_if(languages().begin(), languages().end(),
                                        [&](const RecognitionLanguage& language) { return language.code == code; });
        if (known == languages().end()) {
            throw InvalidInput(QStringLiteral("Text recognition does not offer the language %1.").arg(quoted(code)));
        }
        if (!QFileInfo(folder.filePath(code + QStringLiteral(".traineddata"))).isFile()) {
            throw InvalidInput(
                QStringLiteral("Tesseract has no %1 data; install the package %2.").arg(known->name, known->package));
        }
    }
}

bool TextRecognitionService::has_recognised_tag(const QString& tags) {
    return split_tags(tags).contains(RECOGNISED_TAG, Qt::CaseInsensitive);
}

RecognitionResult TextRecognitionService::recognise(qint64 document_id, const RecognitionOptions& options,
                                                    const std::function<void(int, int)>& progress,
                                                    const std::function<bool()>& cancelled) const {
    const std::optional<Row> found = library_->document(document_id);
    if (!found) {
        throw InvalidInput(QStringLiteral("That document is no longer in the library."));
    }
    const QString title = found->text(QStringLiteral("title"));
    if (found->text(QStringLiteral("document_type")) != QStringLiteral("PDF")) {
        throw InvalidInput(
            QStringLiteral("Text can be recognised only in PDF documents; %1 is not one.").arg(quoted(title)));
    }
    const QString path = found->text(QStringLiteral("source_path"));
    if (!QFileInfo(path).isFile()) {
        throw InvalidInput(QStringLiteral("The file of %1 is no longer at %2.").arg(quoted(title), path));
    }
    // The pages must be the ones that were imported, or the kept pages and the recognised ones would not match.
    if (LibraryService::file_sha256(path) != found->text(QStringLiteral("file_hash"))) {
        throw InvalidInput(QStringLiteral("The file of %1 has changed since it was imported; import it again instead.")
                               .arg(quoted(title)));
    }
    RecognitionOptions settings = options;
    if (settings.data_path.isEmpty()) {
        settings.data_path = default_data_path();
    }
    check_languages(settings.languages, settings.data_path);

    // The text layer exactly as the import read it: the pages that have one keep it.
    ImportResult parsed = library_->registry().importer_for(path).parse(path);
    std::vector<int> pages;
    for (int i = 0; i < parsed.pages.size(); ++i) {
        if (code_points(parsed.pages[i].text.trimmed()) < PAGE_TEXT_MINIMUM) {
            pages.push_back(i);
        }
    }
    if (pages.empty()) {
        throw InvalidInput(QStringLiteral("Every page of %1 already has a text layer; there is nothing to recognise.")
                               .arg(quoted(title)));
    }

    std::vector<QString> texts(pages.size());
    const PdfRenderSource source(path);
    Pool pool;
    pool.source = &source;
    pool.options = &settings;
    pool.max_pixels = settings.max_page_pixels > 0 ? settings.max_page_pixels : MAX_PAGE_PIXELS;
    pool.pages = &pages;
    pool.texts = &texts;
    pool.progress = &progress;
    pool.cancelled = &cancelled;
    int threads = settings.threads > 0
                      ? settings.threads
                      : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MAX_THREADS);
    threads = std::clamp(threads, 1, static_cast<int>(pages.size()));
    {
        std::vector<std::jthread> workers;
        workers.reserve(threads);
        for (int i = 0; i < threads; ++i) {
            workers.emplace_back([&pool] { pool.run(); });
        }
    }
    if (cancelled && cancelled()) {
        throw RecognitionCancelled(QStringLiteral("Text recognition of %1 was cancelled.").arg(quoted(title)));
    }
    if (!pool.error.isEmpty()) {
        throw InvalidInput(QStringLiteral("Text of %1 could not be recognised: %2").arg(quoted(title), pool.error));
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        parsed.pages[pages[i]].text = texts[i];
    }

    db_->connect([&](Connection& c) {
        const std::optional<Row> current =
            c.one(QStringLiteral("SELECT title, author, tags FROM documents WHERE id = ?"), {document_id});
        if (!current) {
            throw InvalidInput(QStringLiteral("%1 was removed from the library while its text was being recognised.")
                                   .arg(quoted(title)));
        }
        const QString author = current->text(QStringLiteral("author"));
        QString tags = current->text(QStringLiteral("tags"));
        if (!has_recognised_tag(tags)) {
            QStringList parts = split_tags(tags);
            parts.append(RECOGNISED_TAG);
            tags = parts.join(QStringLiteral(", "));
        }
        c.execute(QStringLiteral("DELETE FROM search_index WHERE entity_type = 'document' AND entity_id IN "
                                 "(SELECT id FROM document_chunks WHERE document_id = ?)"),
                  {document_id});
        c.execute(QStringLiteral("DELETE FROM document_chunks WHERE document_id = ?"), {document_id});
        LibraryService::write_chunks(c, document_id, parsed.pages, current->text(QStringLiteral("title")), author,
                                     tags);
        c.execute(QStringLiteral("UPDATE documents SET extracted_text_status = 'complete', ocr_suspected = 0, "
                                 "tags = ?, modified_at = CURRENT_TIMESTAMP WHERE id = ?"),
                  {tags, document_id});
    });

    RecognitionResult result;
    result.recognised_pages = static_cast<int>(pages.size());
    result.kept_pages = static_cast<int>(parsed.pages.size()) - result.recognised_pages;
    result.warnings = pool.warnings;
    return result;
}

}  // namespace quorel
