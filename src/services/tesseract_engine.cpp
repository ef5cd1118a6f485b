#include "services/tesseract_engine.h"

#include "config/errors.h"
#include "services/pdf_page_renderer.h"

#include <QFile>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

namespace quorel {

namespace {

bool ask_cancel(void* data, int) { return (*static_cast<const std::function<bool()>*>(data))(); }

}  // namespace

TesseractEngine::TesseractEngine(const QString& data_path, const QStringList& languages)
    : api_(std::make_unique<tesseract::TessBaseAPI>()) {
    const QByteArray path = QFile::encodeName(data_path);
    const QByteArray codes = languages.join(QLatin1Char('+')).toUtf8();
    if (api_->Init(data_path.isEmpty() ? nullptr : path.constData(), codes.constData(), tesseract::OEM_LSTM_ONLY) !=
        0) {
        throw InvalidInput(
            QStringLiteral("Tesseract could not load the languages %1.").arg(languages.join(QStringLiteral(", "))));
    }
    api_->SetPageSegMode(tesseract::PSM_AUTO);
}

TesseractEngine::~TesseractEngine() { api_->End(); }

QString TesseractEngine::recognise(const GreyPage& page, const std::function<bool()>& cancelled) {
    if (page.width <= 0 || page.height <= 0) {
        return {};
    }
    api_->SetImage(page.pixels.data(), page.width, page.height, 1, page.stride);
    api_->SetSourceResolution(page.dpi);
    tesseract::ETEXT_DESC monitor;
    if (cancelled) {
        monitor.cancel = ask_cancel;
        monitor.cancel_this = const_cast<std::function<bool()>*>(&cancelled);
    }
    api_->Recognize(&monitor);
    const std::unique_ptr<char[]> text(api_->GetUTF8Text());
    api_->Clear();
    return text ? QString::fromUtf8(text.get()) : QString();
}

}  // namespace quorel
