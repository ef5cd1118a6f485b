#pragma once

#include "config/errors.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace quorel {

class Database;
class LibraryService;

// Recognition stopped because it was asked to; the document was left as it was.
class RecognitionCancelled : public InvalidInput {
public:
    using InvalidInput::InvalidInput;
};

// A language Tesseract can read, with the Debian package that brings its data.
struct RecognitionLanguage {
    QString code;     // Tesseract's code, "eng"
    QString name;     // "English"
    QString package;  // "tesseract-ocr-eng"
};

struct RecognitionOptions {
    QStringList languages{QStringLiteral("eng")};
    int threads = 0;    // 0: one per core, at most MAX_THREADS
    QString data_path;  // folder of *.traineddata; empty: TESSDATA_PREFIX or the system's folder
    int dpi = 300;
    std::int64_t max_page_pixels = 0;  // 0: MAX_PAGE_PIXELS
};

struct RecognitionResult {
    int recognised_pages = 0;  // pages whose text came from the images
    int kept_pages = 0;        // pages whose own text layer was kept
    QStringList warnings;
};

// Makes scanned PDFs searchable: renders every page without a usable text layer with MuPDF, reads it with
// Tesseract over a pool of threads (one engine each) and replaces the document's chunks and index rows with the
// result in one unit of work. Holds no mutable state; safe to use from a worker thread.
class TextRecognitionService {
public:
    // A page whose trimmed text has fewer code points than this is treated as an image.
    static constexpr qsizetype PAGE_TEXT_MINIMUM = 20;
    // 300 dpi on A3 paper is about 17.4 million pixels; anything far beyond is rendered smaller.
    static constexpr std::int64_t MAX_PAGE_PIXELS = 40'000'000;
    static constexpr int MAX_THREADS = 8;
    // The tag a recognised document carries.
    static inline const QString RECOGNISED_TAG = QStringLiteral("text recognised");

    TextRecognitionService(Database& db, const LibraryService& library);

    // The languages offered, English first.
    static const QList<RecognitionLanguage>& languages();
    // The folder Tesseract reads its data from when no other is given.
    static QString default_data_path();
    // Fails with InvalidInput when a language is unknown or its data is not installed, naming the package.
    static void check_languages(const QStringList& codes, const QString& data_path = {});
    // Whether a document row's tags carry RECOGNISED_TAG.
    static bool has_recognised_tag(const QString& tags);

    // Recognises the document's image pages. `progress(done, total)` is called after each recognised page, from
    // any thread but never two at once; `cancelled` is asked between and during pages, from any thread. Fails with
    // InvalidInput (the document is gone or not a PDF, its file is missing, changed, encrypted or damaged, a language
    // is missing, every page has text already, it was removed meanwhile) or RecognitionCancelled; on any failure the
    // document's rows are exactly as before.
    RecognitionResult recognise(qint64 document_id, const RecognitionOptions& options = {},
                                const std::function<void(int, int)>& progress = {},
                                const std::function<bool()>& cancelled = {}) const;

private:
    Database* db_;
    const LibraryService* library_;
};

}  // namespace quorel
