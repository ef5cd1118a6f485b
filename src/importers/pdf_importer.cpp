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
// over, and it has no limit of its own. Every such run allocates, so each page gets a budget of allocations that
// grows with the content the page itself holds (a page of 400,000 paths is long, not hostile). Past the budget the
// run is asked to stop and the page keeps the text read so far; far past it the allocator refuses, in case a run
// does not look at the request.
constexpr long PAGE_ALLOCATION_BUDGET = 1000000;
// The content counted towards a page's budget is read only this far.
constexpr long long MAX_COUNTED_CONTENT = 256LL * 1024 * 1024;

struct AllocationBudget {
    long long left = PAGE_ALLOCATION_BUDGET;
    long long hard_left = 4 * PAGE_ALLOCATION_BUDGET;
    fz_cookie* cookie = nullptr;
    bool exhausted = false;  // the run was asked to stop
    bool refused = false;    // the allocator refused

    void grant(long long allocations) {
        left += allocations;
        hard_left += 4 * allocations;
    }
};

thread_local AllocationBudget* page_budget = nullptr;

bool refuse_allocation() {
    AllocationBudget* budget = page_budget;
    if (!budget) {
        return false;
    }
    if (--budget->left < 0 && !budget->exhausted) {
        budget->exhausted = true;
        budget->cookie->abort = 1;
    }
    if (--budget->hard_left < 0) {
        budget->refused = true;
    }
    return budget->refused;
}

void* budget_malloc(void*, size_t size) { return refuse_allocation() ? nullptr : std::malloc(size); }

void* budget_realloc(void*, void* old, size_t size) {
    return refuse_allocation() && size > 0 ? nullptr : std::realloc(old, size);
}

void budget_free(void*, void* pointer) { std::free(pointer); }

fz_alloc_context BUDGET_ALLOCATOR = {nullptr, budget_malloc, budget_realloc, budget_free};

// Adds the decoded length of one stream, read up to `room` bytes, to `*length` (which lives outside the error
// jump's frame); what cannot be read counts as nothing more.
void count_stream(fz_context* ctx, pdf_obj* stream, long long room, long long* length) {
    fz_stream* input = nullptr;
    room += *length;
    fz_var(input);
    fz_try(ctx) {
        input = pdf_open_stream(ctx, stream);
        unsigned char block[65536];
        while (*length < room) {
            const size_t got = fz_read(ctx, input, block, sizeof block);
            if (got == 0) {
                break;
            }
            *length += static_cast<long long>(got);
        }
    }
    fz_always(ctx) { fz_drop_stream(ctx, input); }
    fz_catch(ctx) {}
}

long long stream_length(fz_context* ctx, pdf_obj* stream, long long room) {
    long long length = 0;
    count_stream(ctx, stream, room, &length);
    return length;
}

// Adds the bytes of content the page holds itself to `*total`: its content streams and the forms its resources
// name directly, each counted once. Forms drawn many times over count once, so nesting earns no budget.
void count_own_content(fz_context* ctx, pdf_page* pdf, long long* total) {
    fz_try(ctx) {
        pdf_obj* contents = pdf_page_contents(ctx, pdf);
        if (pdf_is_array(ctx, contents)) {
            for (int i = 0; i < pdf_array_len(ctx, contents) && *total < MAX_COUNTED_CONTENT; ++i) {
                *total += stream_length(ctx, pdf_array_get(ctx, contents, i), MAX_COUNTED_CONTENT - *total);
            }
        } else if (pdf_is_stream(ctx, contents)) {
            *total += stream_length(ctx, contents, MAX_COUNTED_CONTENT);
        }
        pdf_obj* forms = pdf_dict_get(ctx, pdf_page_resources(ctx, pdf), PDF_NAME(XObject));
        for (int i = 0; i < pdf_dict_len(ctx, forms) && *total < MAX_COUNTED_CONTENT; ++i) {
            pdf_obj* form = pdf_dict_get_val(ctx, forms, i);
            if (pdf_is_stream(ctx, form) &&
                pdf_name_eq(ctx, pdf_dict_get(ctx, form, PDF_NAME(Subtype)), PDF_NAME(Form))) {
                *total += stream_length(ctx, form, MAX_COUNTED_CONTENT - *total);
            }
        }
    }
    fz_catch(ctx) {}
}

long long own_content_length(fz_context* ctx, fz_page* page) {
    pdf_page* pdf = pdf_page_from_fz_page(ctx, page);
    long long total = 0;
    if (pdf) {
        count_own_content(ctx, pdf, &total);
    }
    return total;
}

// The page's plain text as a MuPDF buffer (UTF-8) that the caller drops. `*cut_short` tells whether the
// allocation budget stopped the page before its end; the text read until then is kept.
bool page_text(MupdfSession* session, int number, fz_buffer** out, bool* cut_short) {
    fz_context* ctx = session->ctx;
    fz_page* page = nullptr;
    fz_stext_page* text = nullptr;
    fz_device* device = nullptr;
    fz_var(page);
    fz_var(text);
    fz_var(device);
    fz_cookie cookie;
    std::memset(&cookie, 0, sizeof cookie);
    AllocationBudget budget;
    budget.cookie = &cookie;
    bool ok = true;
    *cut_short = false;
    fz_try(ctx) {
        fz_stext_options options;
        std::memset(&options, 0, sizeof options);
        options.flags = FZ_STEXT_PRESERVE_LIGATURES | FZ_STEXT_PRESERVE_WHITESPACE | FZ_STEXT_MEDIABOX_CLIP;
        page = fz_load_page(ctx, session->doc, number);
        budget.grant(own_content_length(ctx, page));
        text = fz_new_stext_page(ctx, fz_bound_page(ctx, page));
        device = fz_new_stext_device(ctx, text, &options);
        page_budget = &budget;
        fz_try(ctx) { fz_run_page_contents(ctx, page, device, fz_identity, &cookie); }
        fz_always(ctx) { page_budget = nullptr; }
        fz_catch(ctx) {
            // A run the budget ended keeps what it read; any other failure is the page's error.
            if (!budget.exhausted) {
                fz_rethrow(ctx);
            }
        }
        fz_close_device(ctx, device);
        *out = fz_new_buffer_from_stext_page(ctx, text);
    }
    fz_always(ctx) {
        page_budget = nullptr;
        fz_drop_device(ctx, device);
        fz_drop_stext_page(ctx, text);
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx) {
        remember_error(session);
        ok = false;
    }
    *cut_short = budget.exhausted;
    // Both fz_always blocks clear page_budget; the analyzer cannot follow MuPDF's setjmp-based fz_try.
    // NOLINTNEXTLINE(clang-analyzer-core.StackAddressEscape)
    return ok;
}

// Typographic ligatures spelled out, as plain-text extraction does, so that "first" finds a word set with "ﬁ".
QString spell_out_ligatures(QString text) {
    static const std::pair<char16_t, const char*> ligatures[] = {
        {0xFB00, "ff"},  {0xFB01, "fi"}, {0xFB02, "fl"}, {0xFB03, "ffi"},
        {0xFB04, "ffl"}, {0xFB05, "st"}, {0xFB06, "st"},
    };
    for (const auto& [ligature, letters] : ligatures) {
        text.replace(QChar(ligature), QLatin1String(letters));
    }
    return text;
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
        bool cut_short = false;
        if (!page_text(session.get(), i, &buffer, &cut_short)) {
            throw InvalidInput(QStringLiteral("Unable to open PDF: %1").arg(session.error()));
        }
        unsigned char* data = nullptr;
        const size_t length = fz_buffer_storage(session.get()->ctx, buffer, &data);
        QString text =
            spell_out_ligatures(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length)));
        fz_drop_buffer(session.get()->ctx, buffer);
        if (cut_short) {
            result.warnings.append(
                QStringLiteral("Page %1 holds too many drawing operations; only part of its text was read.")
                    .arg(i + 1));
        }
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
