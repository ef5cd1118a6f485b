#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tesseract {
class TessBaseAPI;
}

namespace quorel {

struct GreyPage;

// One Tesseract instance (not thread-safe: one per thread) loaded with a set of languages.
class TesseractEngine {
public:
    // `data_path` is the folder holding the *.traineddata files; empty means Tesseract's own default.
    // Fails with InvalidInput when the languages cannot be loaded.
    TesseractEngine(const QString& data_path, const QStringList& languages);
    ~TesseractEngine();
    TesseractEngine(const TesseractEngine&) = delete;
    TesseractEngine& operator=(const TesseractEngine&) = delete;

    // The page's text, UTF-8 decoded. `cancelled` is asked while the page is recognised; when it answers true
    // the recognition stops early and the text so far is returned (the caller discards it).
    QString recognise(const GreyPage& page, const std::function<bool()>& cancelled = {});

private:
    std::unique_ptr<tesseract::TessBaseAPI> api_;
};

}  // namespace quorel
