#pragma once

#include "database/row.h"
#include "ui/components/card.h"
#include "ui/components/context_payload.h"
#include "ui/pages/library/library_table_model.h"

#include <QString>

#include <optional>

class QHBoxLayout;
class QPushButton;
class QTextBrowser;

namespace quorel {

class CurriculumService;
class LibraryService;
class RecognitionLanguagesButton;
class SettingsStore;

// The Library's detail of the selected row: the document's or edition's facts, recordings and courses, the
// context payload that goes with them, and (once enabled) text recognition for PDFs. Its links and actions are
// requests the page carries out.
class LibraryDetailCard : public Card {
    Q_OBJECT

public:
    // The detail's link that starts text recognition.
    static inline const QString RECOGNISE_LINK = QStringLiteral("quorel:recognise");

    // Whether text recognition can read the document row (a PDF).
    static bool recognisable(const Row& document);

    LibraryDetailCard(const LibraryService& library, const CurriculumService& curriculum, QWidget* parent = nullptr);

    // Shows `target` (nothing without one) and returns its payload.
    ContextPayload show_target(const std::optional<LibraryTarget>& target);
    // Offers Recognise text for PDFs, with the languages it reads from `settings`.
    void enable_recognition(SettingsStore& settings);
    // While a recognition runs, Recognise text waits.
    void set_recognition_busy(bool busy);

Q_SIGNALS:
    void open_requested(qint64 document_id);
    void source_requested();
    void listen_requested();
    void recognise_requested();
    void courses_requested();

private:
    ContextPayload document_detail(const LibraryTarget& target, QString& html);
    ContextPayload edition_detail(const LibraryTarget& target, QString& html);
    void update_recognition_row();

    const LibraryService& library_;
    const CurriculumService& curriculum_;
    QTextBrowser* text_ = nullptr;
    QWidget* recognition_row_ = nullptr;
    QHBoxLayout* recognition_toolbar_ = nullptr;
    QPushButton* recognise_button_ = nullptr;
    RecognitionLanguagesButton* languages_ = nullptr;
    bool recognition_enabled_ = false;
    bool recognition_busy_ = false;
    bool shown_recognisable_ = false;  // the row shown is a PDF that may be recognised
};

}  // namespace quorel
