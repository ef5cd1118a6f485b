#include "importers/pdf_importer.h"

#include "config/errors.h"

#include <QFile>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quorel {

namespace {

// MuPDF reports failures with setjmp/longjmp. Every fz_try below lives in a small function that touches only
// plain C data; the C++ side turns a false result into an exception after the block has been left.
struct MupdfSession {
    fz_context* ctx = nullptr;
    fz_document* doc = nullptr;
    char error[512] = {0};
};

void quiet(void*, const char*) {}

void remember_error(MupdfSession* session) {
    const char* message = fz_caught_message(session->ctx);
    std::strncpy(session->error, message ? message : "unknown error", sizeof session->error - 1);
    session->error[sizeof session->error - 1] = '\0';
}

bool open_pdf(MupdfSession* session, const char* filename) {
    pdf_document* pdf = nullptr;
    fz_var(pdf);
    fz_try(session->ctx) { pdf = pdf_open_document(session->ctx, filename); }
    fz_catch(session->ctx) {
        remember_error(session);
        return false;
    }
    session->doc = &pdf->super;
    return true;
}

bool needs_password(MupdfSession* session, int* result) {
    fz_try(session->ctx) { *result = fz_needs_password(session->ctx, session->doc); }
    fz_catch(session->ctx) {
        remember_error(session);
        return false;
    }
    return true;
}

bool count_pages(MupdfSession* session, int* result) {
    fz_try(session->ctx) { *result = fz_count_pages(session->ctx, session->doc); }
    fz_catch(session->ctx) {
        remember_error(session);
        return false;
    }
    return true;
}

// Writes the metadata value into buffer and returns the size it needs (with the terminator), or -1 when absent.
int lookup_metadata(MupdfSession* session, const char* key, char* buffer, int size) {
    volatile int needed = -1;
    fz_try(session->ctx) { needed = fz_lookup_metadata(session->ctx, session->doc, key, buffer, size); }
    fz_catch(session->ctx) { needed = -1; }
    return needed;
}

// A few bytes of nested forms or tiling patterns can make the engine run one page's content millions of times
// over, and it has no limit of its own. Every such run allocates, so each page gets a budget of allocations:
// past it the allocator refuses, the engine stops with a memory error, and the page fails.
constexpr long PAGE_ALLOCATION_BUDGET = 1000000;

struct AllocationBudget {
    long left = PAGE_ALLOCATION_BUDGET;
    bool exhausted = false;
};

thread_local AllocationBudget* page_budget = nullptr;

bool refuse_allocation() {
    if (!page_budget) {
        return false;
    }
    if (!page_budget->exhausted && --page_budget->left < 0) {
        page_budget->exhausted = true;
    }
    return page_budget->exhausted;
}

void* budget_malloc(void*, size_t size) { return refuse_allocation() ? nullptr : std::malloc(size); }

void* budget_realloc(void*, void* old, size_t size) {
    return refuse_allocation() && size > 0 ? nullptr : std::realloc(old, size);
}

void budget_free(void*, void* pointer) { std::free(pointer); }

fz_alloc_context BUDGET_ALLOCATOR = {nullptr, budget_malloc, budget_realloc, budget_free};

// The page's plain text as a MuPDF buffer (UTF-8) that the caller drops.
bool page_text(MupdfSession* session, int number, fz_buffer** out) {
    fz_page* page = nullptr;
    fz_stext_page* text = nullptr;
    fz_var(page);
    fz_var(text);
    AllocationBudget budget;
    bool ok = true;
    fz_try(session->ctx) {
        fz_stext_options options;
        std::memset(&options, 0, sizeof options);
        options.flags = FZ_STEXT_PRESERVE_LIGATURES | FZ_STEXT_PRESERVE_WHITESPACE | FZ_STEXT_MEDIABOX_CLIP;
        page = fz_load_page(session->ctx, session->doc, number);
        page_budget = &budget;
        text = fz_new_stext_page_from_page(session->ctx, page, &options);
        page_budget = nullptr;
        if (budget.exhausted) {
            fz_throw(session->ctx, FZ_ERROR_GENERIC, "page %d holds too many drawing operations", number + 1);
        }
        *out = fz_new_buffer_from_stext_page(session->ctx, text);
    }
    fz_always(session->ctx) {
        page_budget = nullptr;
        fz_drop_stext_page(session->ctx, text);
        fz_drop_page(session->ctx, page);
    }
    fz_catch(session->ctx) {
        if (budget.exhausted) {
            std::snprintf(session->error, sizeof session->error, "page %d holds too many drawing operations",
                          number + 1);
        } else {
            remember_error(session);
        }
        ok = false;
    }
    return ok;
}

// Owns the context and the document for the length of one parse.
class Session {
public:
    Session() {
        state_.ctx = fz_new_context(&BUDGET_ALLOCATOR, nullptr, FZ_STORE_DEFAULT);
        if (!state_.ctx) {
            throw InvalidInput(QStringLiteral("Unable to open PDF: cannot create the PDF engine context"));
        }
        fz_set_warning_callback(state_.ctx, quiet, nullptr);
        fz_set_error_callback(state_.ctx, quiet, nullptr);
    }
    ~Session() {
        if (state_.doc) {
            fz_drop_document(state_.ctx, state_.doc);
        }
        fz_drop_context(state_.ctx);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    MupdfSession* get() { return &state_; }
    QString error() const { return QString::fromUtf8(state_.error); }
    void close() {
        if (state_.doc) {
            fz_drop_document(state_.ctx, state_.doc);
            state_.doc = nullptr;
        }
    }

    QString metadata(const char* key) {
        QByteArray buffer(1024, '\0');
        int needed = lookup_metadata(&state_, key, buffer.data(), static_cast<int>(buffer.size()));
        if (needed > buffer.size()) {
            buffer.resize(needed);
            needed = lookup_metadata(&state_, key, buffer.data(), static_cast<int>(buffer.size()));
        }
        if (needed <= 0) {
            return {};
        }
        return QString::fromUtf8(buffer.constData());
    }

private:
    MupdfSession state_;
};

qsizetype code_points(const QString& text) {
    qsizetype count = 0;
    for (const QChar c : text) {
        if (!c.isLowSurrogate()) {
            ++count;
        }
    }
    return count;
}

}  // namespace

QStringList PdfImporter::extensions() const { return {QStringLiteral(".pdf")}; }

ImportResult PdfImporter::parse(const QString& path) const {
    Session session;
    const QByteArray filename = QFile::encodeName(path);
    if (!open_pdf(session.get(), filename.constData())) {
        throw InvalidInput(QStringLiteral("Unable to open PDF: %1").arg(session.error()));
    }
    int locked = 0;
    if (!needs_password(session.get(), &locked)) {
        throw InvalidInput(QStringLiteral("Unable to open PDF: %1").arg(session.error()));
    }
    if (locked) {
        session.close();
        throw InvalidInput(QStringLiteral("This PDF is encrypted and requires a password."));
    }
    int count = 0;
    if (!count_pages(session.get(), &count)) {
        throw InvalidInput(QStringLiteral("Unable to open PDF: %1").arg(session.error()));
    }

    ImportResult result;
    // The count comes from the file's page tree and may be a lie: reserve no more than a real file could hold.
    result.pages.reserve(std::min(count, 4096));
    qsizetype usable = 0;
    for (int i = 0; i < count; ++i) {
        fz_buffer* buffer = nullptr;
        if (!page_text(session.get(), i, &buffer)) {
            throw InvalidInput(QStringLiteral("Unable to open PDF: %1").arg(session.error()));
        }
        unsigned char* data = nullptr;
        const size_t length = fz_buffer_storage(session.get()->ctx, buffer, &data);
        QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
        fz_drop_buffer(session.get()->ctx, buffer);
        usable += code_points(text.trimmed());
        result.pages.append(ExtractedPage{std::move(text), i + 1, QString()});
    }

    const QString title = session.metadata(FZ_META_INFO_TITLE);
    result.title = title.isEmpty() ? file_stem(path) : title;
    result.document_type = QStringLiteral("PDF");
    result.metadata.insert(QStringLiteral("author"), session.metadata(FZ_META_INFO_AUTHOR));
    result.page_count = count;
    if (count > 0 && usable < std::max<qsizetype>(80, 20 * static_cast<qsizetype>(count))) {
        result.ocr_suspected = true;
        result.warnings.append(QStringLiteral("Little usable text was found; this PDF may require OCR."));
    }
    session.close();
    return result;
}

}  // namespace quorel
