#include "services/pdf_page_renderer.h"

#include "config/errors.h"

#include <QFile>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace quorel {

// The base context and the locks its clones use. The mutexes must outlive every clone.
struct PdfRenderSource::State {
    std::mutex locks[FZ_LOCK_MAX];
    fz_locks_context lock_context{};
    fz_context* ctx = nullptr;
};

struct PdfPageRenderer::Handles {
    fz_context* ctx = nullptr;
    fz_document* doc = nullptr;
    char error[512] = {0};
};

namespace {

void quiet(void*, const char*) {}

void lock_engine(void* user, int lock) { static_cast<std::mutex*>(user)[lock].lock(); }
void unlock_engine(void* user, int lock) { static_cast<std::mutex*>(user)[lock].unlock(); }

// Every fz_try below touches only plain C data; the C++ side turns a false result into an exception after the
// block has been left, so no destructor is skipped by the engine's longjmp.
void remember_error(fz_context* ctx, char* error, size_t size) {
    const char* message = fz_caught_message(ctx);
    std::strncpy(error, message ? message : "unknown error", size - 1);
    error[size - 1] = '\0';
}

bool open_document(PdfPageRenderer::Handles* h, const char* filename, int* locked, int* pages) {
    fz_try(h->ctx) {
        // Only the PDF handler: the others pull in text shaping the engine was not linked with.
        h->doc = &pdf_open_document(h->ctx, filename)->super;
        *locked = fz_needs_password(h->ctx, h->doc);
        *pages = *locked ? 0 : fz_count_pages(h->ctx, h->doc);
    }
    fz_catch(h->ctx) {
        remember_error(h->ctx, h->error, sizeof h->error);
        return false;
    }
    return true;
}

bool page_bounds(PdfPageRenderer::Handles* h, int index, fz_rect* bounds) {
    fz_page* page = nullptr;
    fz_var(page);
    bool ok = true;
    fz_try(h->ctx) {
        page = fz_load_page(h->ctx, h->doc, index);
        *bounds = fz_bound_page(h->ctx, page);
    }
    fz_always(h->ctx) { fz_drop_page(h->ctx, page); }
    fz_catch(h->ctx) {
        remember_error(h->ctx, h->error, sizeof h->error);
        ok = false;
    }
    return ok;
}

bool render_grey(PdfPageRenderer::Handles* h, int index, float scale, fz_pixmap** out) {
    fz_page* page = nullptr;
    fz_var(page);
    bool ok = true;
    fz_try(h->ctx) {
        page = fz_load_page(h->ctx, h->doc, index);
        *out = fz_new_pixmap_from_page(h->ctx, page, fz_scale(scale, scale), fz_device_gray(h->ctx), 0);
    }
    fz_always(h->ctx) { fz_drop_page(h->ctx, page); }
    fz_catch(h->ctx) {
        remember_error(h->ctx, h->error, sizeof h->error);
        ok = false;
    }
    return ok;
}

}  // namespace

PdfRenderSource::PdfRenderSource(QString path) : path_(std::move(path)), state_(std::make_unique<State>()) {
    state_->lock_context.user = state_->locks;
    state_->lock_context.lock = lock_engine;
    state_->lock_context.unlock = unlock_engine;
    state_->ctx = fz_new_context(nullptr, &state_->lock_context, FZ_STORE_DEFAULT);
    if (!state_->ctx) {
        throw InvalidInput(QStringLiteral("Unable to open PDF: cannot create the PDF engine context"));
    }
    fz_set_warning_callback(state_->ctx, quiet, nullptr);
    fz_set_error_callback(state_->ctx, quiet, nullptr);
}

PdfRenderSource::~PdfRenderSource() { fz_drop_context(state_->ctx); }

PdfPageRenderer::PdfPageRenderer(const PdfRenderSource& source) : handles_(std::make_unique<Handles>()) {
    handles_->ctx = fz_clone_context(source.state()->ctx);
    if (!handles_->ctx) {
        throw InvalidInput(QStringLiteral("Unable to open PDF: cannot create the PDF engine context"));
    }
    fz_set_warning_callback(handles_->ctx, quiet, nullptr);
    fz_set_error_callback(handles_->ctx, quiet, nullptr);
    const QByteArray filename = QFile::encodeName(source.path());
    int locked = 0;
    if (!open_document(handles_.get(), filename.constData(), &locked, &page_count_)) {
        const QString error = QString::fromUtf8(handles_->error);
        throw InvalidInput(QStringLiteral("Unable to open PDF: %1").arg(error));
    }
    if (locked) {
        throw InvalidInput(QStringLiteral("This PDF is encrypted and requires a password."));
    }
}

PdfPageRenderer::~PdfPageRenderer() {
    if (handles_->doc) {
        fz_drop_document(handles_->ctx, handles_->doc);
    }
    fz_drop_context(handles_->ctx);
}

GreyPage PdfPageRenderer::render(int index, int dpi, std::int64_t max_pixels) {
    fz_rect bounds{};
    if (!page_bounds(handles_.get(), index, &bounds)) {
        throw InvalidInput(
            QStringLiteral("Page %1 could not be read: %2").arg(index + 1).arg(QString::fromUtf8(handles_->error)));
    }
    const double width_points = std::max(0.0, double(bounds.x1) - bounds.x0);
    const double height_points = std::max(0.0, double(bounds.y1) - bounds.y0);
    double scale = dpi / 72.0;
    const double pixels = width_points * scale * height_points * scale;
    if (pixels > double(max_pixels)) {
        scale *= std::sqrt(double(max_pixels) / pixels);
    }
    GreyPage result;
    result.dpi = static_cast<int>(std::lround(scale * 72.0));
    if (width_points * scale < 1.0 || height_points * scale < 1.0) {
        return result;  // nothing to see
    }
    fz_pixmap* pixmap = nullptr;
    if (!render_grey(handles_.get(), index, static_cast<float>(scale), &pixmap)) {
        throw InvalidInput(
            QStringLiteral("Page %1 could not be rendered: %2").arg(index + 1).arg(QString::fromUtf8(handles_->error)));
    }
    fz_context* ctx = handles_->ctx;
    result.width = fz_pixmap_width(ctx, pixmap);
    result.height = fz_pixmap_height(ctx, pixmap);
    result.stride = static_cast<int>(fz_pixmap_stride(ctx, pixmap));
    const unsigned char* samples = fz_pixmap_samples(ctx, pixmap);
    result.pixels.assign(samples, samples + static_cast<size_t>(result.stride) * result.height);
    fz_drop_pixmap(ctx, pixmap);
    return result;
}

}  // namespace quorel
