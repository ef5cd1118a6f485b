#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace quorel {

class Database;

// Leitner boxes: a card without progress is in box 0; "Got it" moves it up to at most MAX_BOX, "Again" back to 0.
inline constexpr int MAX_BOX = 3;
// A card counts as known from this box upward.
inline constexpr int KNOWN_BOX = 2;
// The app_meta row that holds the flashcard progress (card id → box) as one JSON object.
inline const QString FLASHCARD_KEY = QStringLiteral("study_flashcards_v1");
// The only card ids the progress row may hold; each names the deck the card comes from.
inline const QStringList CARD_ID_PREFIXES{QStringLiteral("term:"), QStringLiteral("heresy:"), QStringLiteral("person:"),
                                          QStringLiteral("date:")};

inline const QString GLOSSARY_FILE = QStringLiteral("glossary.json");
inline const QString HERESIES_FILE = QStringLiteral("heresies.json");
inline const QString CREEDS_FILE = QStringLiteral("creeds.json");
inline const QString PEOPLE_DATES_FILE = QStringLiteral("people_dates.json");

// One element of a study list: its keys and their texts (numbers are kept as their text).
using StudyEntry = QMap<QString, QString>;

// One study file as read: its lists by top-level key, or the sentence saying why it could not be used.
struct StudyFile {
    QString name;
    QString error;
    QMap<QString, QList<StudyEntry>> lists;

    bool ok() const { return error.isEmpty(); }
    // The list under `key`; empty when the key was absent (or the file unusable).
    QList<StudyEntry> list(const QString& key) const { return lists.value(key); }
};

// The four study files.
struct StudyMaterial {
    StudyFile glossary;
    StudyFile heresies;
    StudyFile creeds;
    StudyFile people_dates;
};

struct Flashcard {
    QString id;
    QString front;
    QString back;
    QString detail;
};

struct Deck {
    QString name;
    QString source;  // the file the cards come from
    QString error;   // why that file could not be used; the deck is then empty
    QList<Flashcard> cards;
};

// Card id → box. Kept as a sorted map so that the stored object is stable.
using FlashcardProgress = QMap<QString, int>;

// Reads the study files from one folder and keeps the flashcard progress row. Holds no state of its own
// beyond the database and the folder, so it can be shared.
class StudyService {
public:
    explicit StudyService(Database& database, QString folder = default_folder());

    // resources/study beside the program.
    static QString default_folder();
    const QString& folder() const { return folder_; }

    // Never throws: a missing, unreadable or malformed file comes back with its error sentence.
    StudyFile read_file(const QString& name) const;
    StudyMaterial load() const;

    // Absent, not JSON, not an object, or holding anything but whole numbers: no progress. Ids outside the
    // four decks are left out.
    FlashcardProgress load_progress() const;
    // Writes the whole mapping (ids of the four decks only) into the one row, inserting or replacing it.
    void save_progress(const FlashcardProgress& progress) const;

private:
    Database& db_;
    QString folder_;
};

// The four decks, in order: "Key terms", "Heresies and movements", "People", "Dates"; cards in file order.
QList<Deck> build_decks(const StudyMaterial& material);

// Decoding of a stored progress value, shared by loading and its tests.
FlashcardProgress parse_progress(const QByteArray& bytes);

int box_of(const FlashcardProgress& progress, const QString& card_id);
// The positions of the cards that may be drawn next: those of the lowest box holding any card of the deck,
// or, when no card is in a box from 0 to MAX_BOX, the whole deck.
QList<int> draw_candidates(const Deck& deck, const FlashcardProgress& progress);
// The deck's cards in box KNOWN_BOX or above.
int known_count(const Deck& deck, const FlashcardProgress& progress);
// "Got it" moves the card up one box (to at most MAX_BOX); "Again" puts it into box 0.
void grade_card(FlashcardProgress& progress, const QString& card_id, bool correct);
// Forgets the progress of every card of the deck; other decks keep theirs.
void reset_progress(FlashcardProgress& progress, const Deck& deck);

}  // namespace quorel
