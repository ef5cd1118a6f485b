#include "services/study_service.h"

#include "config/logging.h"
#include "config/resources.h"
#include "config/stored_json.h"
#include "database/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>

namespace quorel {

namespace {

using json = nlohmann::ordered_json;

// A list a study file holds and the keys without which one of its elements means nothing.
struct ListShape {
    QString file;
    QString key;
    QStringList required;
};

const QList<ListShape>& shapes() {
    static const QList<ListShape> table{
        {GLOSSARY_FILE, QStringLiteral("terms"), {QStringLiteral("term"), QStringLiteral("definition")}},
        {HERESIES_FILE,
         QStringLiteral("movements"),
         {QStringLiteral("name"), QStringLiteral("claim"), QStringLiteral("response")}},
        {CREEDS_FILE, QStringLiteral("creeds"), {QStringLiteral("title")}},
        {PEOPLE_DATES_FILE, QStringLiteral("people"), {QStringLiteral("name"), QStringLiteral("significance")}},
        {PEOPLE_DATES_FILE, QStringLiteral("dates"), {QStringLiteral("event"), QStringLiteral("year")}},
    };
    return table;
}

QString file_error(const QString& name, const QString& what) {
    return QStringLiteral("The study file \u201c%1\u201d %2.").arg(name, what);
}

// Texts stay texts and numbers become their text (a year written 325 instead of "325"); anything else is
// left out, as if the key were absent.
std::optional<QString> text_of(const json& value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_number()) {
        return QString::fromStdString(value.dump());
    }
    return std::nullopt;
}

std::optional<StudyEntry> entry_of(const json& element, const QStringList& required) {
    if (!element.is_object()) {
        return std::nullopt;
    }
    StudyEntry entry;
    for (auto it = element.begin(); it != element.end(); ++it) {
        if (const auto text = text_of(it.value())) {
            entry.insert(QString::fromStdString(it.key()), *text);
        }
    }
    for (const QString& key : required) {
        if (entry.value(key).trimmed().isEmpty()) {
            return std::nullopt;
        }
    }
    return entry;
}

// A box number: 0, 1, 2, … (2.0 counts; -1, 1.5, "2" and true do not).
std::optional<int> whole_number(const json& value) {
    if (!value.is_number()) {
        return std::nullopt;
    }
    const auto number = value.get<double>();
    if (!std::isfinite(number) || std::floor(number) != number || number < 0 ||
        number > static_cast<double>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

bool known_prefix(const QString& card_id) {
    for (const QString& prefix : CARD_ID_PREFIXES) {
        if (card_id.startsWith(prefix)) {
            return true;
        }
    }
    return false;
}

Deck deck(const QString& name, const StudyFile& file) { return Deck{name, file.name, file.error, {}}; }

}  // namespace

StudyService::StudyService(Database& database, QString folder) : db_(database), folder_(std::move(folder)) {}

QString StudyService::default_folder() { return resources_root() + QStringLiteral("/study"); }

StudyFile StudyService::read_file(const QString& name) const {
    StudyFile result{name, {}, {}};
    const QString path = QDir(folder_).filePath(name);
    if (!QFileInfo::exists(path)) {
        result.error = file_error(name, QStringLiteral("is missing"));
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file_error(name, QStringLiteral("could not be read"));
        return result;
    }
    const QByteArray bytes = file.readAll();
    const json document = json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (document.is_discarded()) {
        result.error = file_error(name, QStringLiteral("is not valid JSON"));
        return result;
    }
    if (!document.is_object()) {
        result.error = file_error(name, QStringLiteral("does not hold a JSON object"));
        return result;
    }
    for (const ListShape& shape : shapes()) {
        if (shape.file != name) {
            continue;
        }
        const std::string key = shape.key.toStdString();
        QList<StudyEntry>& list = result.lists[shape.key];
        if (!document.contains(key)) {
            continue;
        }
        const json& elements = document.at(key);
        if (!elements.is_array()) {
            result.error = file_error(name, QStringLiteral("has no list under \u201c%1\u201d").arg(shape.key));
            result.lists.clear();
            return result;
        }
        for (const json& element : elements) {
            if (auto entry = entry_of(element, shape.required)) {
                list.append(std::move(*entry));
            }
        }
    }
    return result;
}

StudyMaterial StudyService::load() const {
    StudyMaterial material{read_file(GLOSSARY_FILE), read_file(HERESIES_FILE), read_file(CREEDS_FILE),
                           read_file(PEOPLE_DATES_FILE)};
    for (const StudyFile* file : {&material.glossary, &material.heresies, &material.creeds, &material.people_dates}) {
        if (!file->ok()) {
            Log::write({LogLevel::Warning, QStringLiteral("study"), file->error, {}});
        }
    }
    return material;
}

FlashcardProgress StudyService::load_progress() const {
    const auto row = db_.one(QStringLiteral("SELECT value FROM app_meta WHERE key = ?"), {FLASHCARD_KEY});
    if (!row) {
        return {};
    }
    return parse_progress(row->text(QStringLiteral("value")).toUtf8());
}

void StudyService::save_progress(const FlashcardProgress& progress) const {
    json value = json::object();
    for (auto it = progress.constBegin(); it != progress.constEnd(); ++it) {
        if (known_prefix(it.key())) {
            value[it.key().toStdString()] = it.value();
        }
    }
    db_.execute(QStringLiteral("INSERT INTO app_meta (key, value, updated_at) VALUES (?, ?, CURRENT_TIMESTAMP) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value, "
                               "updated_at = CURRENT_TIMESTAMP"),
                {FLASHCARD_KEY, QString::fromStdString(value.dump())});
}

FlashcardProgress parse_progress(const QByteArray& bytes) {
    // Stored by this program as a flat object: anything deeper is not its own and reads as none.
    const std::optional<json> parsed =
        parse_stored_json<json>(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (!parsed || !parsed->is_object()) {
        return {};
    }
    const json& value = *parsed;
    FlashcardProgress progress;
    for (auto it = value.begin(); it != value.end(); ++it) {
        const auto box = whole_number(it.value());
        if (!box) {
            // One stray value makes the whole row suspect: start afresh rather than half-trust it.
            return {};
        }
        const QString id = QString::fromStdString(it.key());
        if (known_prefix(id)) {
            progress.insert(id, *box);
        }
    }
    return progress;
}

QList<Deck> build_decks(const StudyMaterial& material) {
    Deck terms = deck(QStringLiteral("Key terms"), material.glossary);
    for (const StudyEntry& term : material.glossary.list(QStringLiteral("terms"))) {
        const QString name = term.value(QStringLiteral("term"));
        terms.cards.append({QStringLiteral("term:") + name, name, term.value(QStringLiteral("definition")),
                            term.value(QStringLiteral("era"))});
    }
    Deck heresies = deck(QStringLiteral("Heresies and movements"), material.heresies);
    for (const StudyEntry& movement : material.heresies.list(QStringLiteral("movements"))) {
        const QString name = movement.value(QStringLiteral("name"));
        heresies.cards.append(
            {QStringLiteral("heresy:") + name,
             QStringLiteral("%1 \u2014 what was claimed, and how did the church answer?").arg(name),
             QStringLiteral("Claim: %1\n\nResponse: %2")
                 .arg(movement.value(QStringLiteral("claim")), movement.value(QStringLiteral("response"))),
             movement.value(QStringLiteral("addressed_at"))});
    }
    Deck people = deck(QStringLiteral("People"), material.people_dates);
    for (const StudyEntry& person : material.people_dates.list(QStringLiteral("people"))) {
        const QString name = person.value(QStringLiteral("name"));
        people.cards.append({QStringLiteral("person:") + name, QStringLiteral("Who was %1?").arg(name),
                             person.value(QStringLiteral("significance")), person.value(QStringLiteral("dates"))});
    }
    Deck dates = deck(QStringLiteral("Dates"), material.people_dates);
    for (const StudyEntry& event : material.people_dates.list(QStringLiteral("dates"))) {
        const QString name = event.value(QStringLiteral("event"));
        dates.cards.append({QStringLiteral("date:") + name, QStringLiteral("When: %1?").arg(name),
                            event.value(QStringLiteral("year")), QString()});
    }
    return {terms, heresies, people, dates};
}

int box_of(const FlashcardProgress& progress, const QString& card_id) { return progress.value(card_id, 0); }

QList<int> draw_candidates(const Deck& deck, const FlashcardProgress& progress) {
    for (int box = 0; box <= MAX_BOX; ++box) {
        QList<int> in_box;
        for (int i = 0; i < deck.cards.size(); ++i) {
            if (box_of(progress, deck.cards[i].id) == box) {
                in_box.append(i);
            }
        }
        if (!in_box.isEmpty()) {
            return in_box;
        }
    }
    QList<int> all;
    for (int i = 0; i < deck.cards.size(); ++i) {
        all.append(i);
    }
    return all;
}

int known_count(const Deck& deck, const FlashcardProgress& progress) {
    int known = 0;
    for (const Flashcard& card : deck.cards) {
        known += box_of(progress, card.id) >= KNOWN_BOX ? 1 : 0;
    }
    return known;
}

void grade_card(FlashcardProgress& progress, const QString& card_id, bool correct) {
    progress.insert(card_id, correct ? std::min(box_of(progress, card_id) + 1, MAX_BOX) : 0);
}

void reset_progress(FlashcardProgress& progress, const Deck& deck) {
    for (const Flashcard& card : deck.cards) {
        progress.remove(card.id);
    }
}

}  // namespace quorel
