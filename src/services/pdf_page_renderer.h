#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace quorel {

// A page rendered to 8-bit grey, one byte per pixel, rows `stride` bytes apart.
struct GreyPage {
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
    int stride = 0;
    int dpi = 0;  // the resolution it was rendered at (below the asked one when the pixel cap applied)
};

// The MuPDF state that every renderer of one document shares: the base context (with the locks that let its
// clones share the resource store) and the path. Created on one thread; renderers clone its context.
class PdfRenderSource {
public:
    // Fails with InvalidInput when the engine cannot start.
    explicit PdfRenderSource(QString path);
    ~PdfRenderSource();
    PdfRenderSource(const PdfRenderSource&) = delete;
    PdfRenderSource& operator=(const PdfRenderSource&) = delete;

    const QString& path() const { return path_; }
    struct State;
    State* state() const { return state_.get(); }

private:
    QString path_;
    std::unique_ptr<State> state_;
};

// One thread's view of the document: a cloned context and its own open document, so that renderers on
// different threads never share engine state. Not thread-safe itself.
class PdfPageRenderer {
public:
    // Opens the document; fails with InvalidInput ("Unable to open PDF: …", or the encrypted-file sentence).
    explicit PdfPageRenderer(const PdfRenderSource& source);
    ~PdfPageRenderer();
    PdfPageRenderer(const PdfPageRenderer&) = delete;
    PdfPageRenderer& operator=(const PdfPageRenderer&) = delete;

    int page_count() const { return page_count_; }
    // Renders the 0-based page at `dpi`, lowered so the pixmap holds at most `max_pixels`. Fails with
    // InvalidInput naming the page.
    GreyPage render(int index, int dpi, std::int64_t max_pixels);

    struct Handles;

private:
    std::unique_ptr<Handles> handles_;
    int page_count_ = 0;
};

}  // namespace quorel
