#include "services/lexicon_service.h"

#include "config/errors.h"
#include "config/resources.h"
#include "services/text_fold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace quorel {

namespace {

const QRegularExpression NUMBER_QUERY(QStringLiteral("^([GgHh])?\\s*([0-9]{1,5})$"));

// Reads the file's top-level object of entries straight into LexiconEntry records, in file order, without
// building a JSON tree (an order-keeping tree would cost a linear search per key).
class EntryReader : public nlohmann::json_sax<nlohmann::json> {
public:
    QList<LexiconEntry> entries;
    std::string problem;

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }
    bool string(string_t& value) override {
        if (depth_ == 2) {
            field(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
            return true;
        }
        return scalar();
    }
    bool start_object(std::size_t) override {
        ++depth_;
        return true;
    }
    bool key(string_t& value) override {
        const QString text = QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
        if (depth_ == 1) {
            LexiconEntry entry;
            entry.number = text;
            entries.append(entry);
        } else if (depth_ == 2) {
            field_ = text;
        }
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        if (!scalar()) {
            return false;
        }
        ++depth_;
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        return reject("it is not valid JSON (at byte " + std::to_string(position) + ")");
    }

private:
    // A value other than an entry's field: wrong at the top level and in place of an entry.
    bool scalar() {
        if (depth_ == 0) {
            return reject("the file must hold one object of entries");
        }
        if (depth_ == 1) {
            return reject("every entry must be an object");
        }
        return true;
    }
    bool reject(const std::string& why) {
        if (problem.empty()) {
            problem = why;
        }
        return false;
    }
    void field(const QString& value) {
        LexiconEntry& entry = entries.last();
        if (field_ == QLatin1String("lemma")) {
            entry.lemma = value;
        } else if (field_ == QLatin1String("translit")) {
            entry.translit = value;
        } else if (field_ == QLatin1String("xlit")) {
            if (entry.translit.isEmpty()) {
                entry.translit = value;
            }
        } else if (field_ == QLatin1String("pron")) {
            entry.pron = value;
        } else if (field_ == QLatin1String("derivation")) {
            entry.derivation = value;
        } else if (field_ == QLatin1String("strongs_def")) {
            entry.definition = value.trimmed();
        } else if (field_ == QLatin1String("kjv_def")) {
            entry.kjv = value;
        }
    }

    int depth_ = 0;
    QString field_;
};

int number_value(const QString& number) {
    QString digits;
    for (const QChar c : number) {
        if (c.isDigit()) {
            digits.append(c);
        }
    }
    return digits.toInt();
}

QString letter_of(const QString& language) {
    return language == QLatin1String("Hebrew") ? QStringLiteral("H") : QStringLiteral("G");
}

}  // namespace

LexiconService::LexiconService(const QString& folder)
    : folder_(folder.isEmpty() ? QDir(resources_root()).filePath(QStringLiteral("lexicon")) : folder) {}

QString LexiconService::file_name(const QString& language) {
    if (!LANGUAGES.contains(language)) {
        throw InvalidInput(QStringLiteral("The lexicon has no language %1.").arg(language));
    }
    return language == QLatin1String("Hebrew") ? QStringLiteral("strongs-hebrew.json")
                                               : QStringLiteral("strongs-greek.json");
}

QString LexiconService::file_path(const QString& language) const { return QDir(folder_).filePath(file_name(language)); }

const QList<LexiconEntry>& LexiconService::entries(const QString& language) { return load(language).entries; }

const LexiconService::Language& LexiconService::load(const QString& language) {
    if (const auto found = loaded_.constFind(language); found != loaded_.constEnd()) {
        return *found;
    }
    const QString path = file_path(language);
    const QString name = file_name(language);
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        throw InvalidInput(
            QStringLiteral("The lexicon file %1 is missing from %2.").arg(name, QDir::toNativeSeparators(folder_)));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw InvalidInput(QStringLiteral("The lexicon file %1 could not be read: %2.").arg(name, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    EntryReader reader;
    const bool parsed = nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &reader);
    if (!parsed || !reader.problem.empty()) {
        throw InvalidInput(
            QStringLiteral("The lexicon file %1 could not be read: %2.")
                .arg(name, QString::fromStdString(reader.problem.empty() ? "it is not valid JSON" : reader.problem)));
    }
    Language loaded;
    loaded.entries = std::move(reader.entries);
    for (LexiconEntry& entry : loaded.entries) {
        entry.value = number_value(entry.number);
        entry.folded = fold(
            QStringList{entry.number, entry.lemma, entry.translit, entry.definition, entry.kjv}.join(QLatin1Char(' ')));
    }
    std::stable_sort(loaded.entries.begin(), loaded.entries.end(),
                     [](const LexiconEntry& a, const LexiconEntry& b) { return a.value < b.value; });
    for (int i = 0; i < loaded.entries.size(); ++i) {
        // The first of equal numbers wins, as the scan would find it first.
        if (!loaded.by_number.contains(loaded.entries[i].number)) {
            loaded.by_number.insert(loaded.entries[i].number, i);
        }
    }
    return *loaded_.emplace(language, std::move(loaded));
}

QString LexiconService::query_problem(const QString& query) {
    const QString text = query.trimmed();
    if (text.isEmpty() || NUMBER_QUERY.match(text).hasMatch()) {
        return {};
    }
    const QString folded = fold(text);
    if (!std::any_of(folded.begin(), folded.end(), [](QChar c) { return c.isLetterOrNumber(); })) {
        return QStringLiteral("Search with letters or a Strong's number (G26, H7225).");
    }
    if (folded.toUcs4().size() < 2) {
        return QStringLiteral("Type at least two letters to search, or a Strong's number (G26, H7225).");
    }
    return {};
}

QList<int> LexiconService::search(const QString& language, const QString& query, int limit) {
    const Language& data = load(language);
    const QString text = query.trimmed();
    QList<int> rows;
    if (const QRegularExpressionMatch number = NUMBER_QUERY.match(text); number.hasMatch()) {
        const QString prefix = number.captured(1).isEmpty() ? letter_of(language) : number.captured(1).toUpper();
        if (prefix == letter_of(language)) {
            const auto found = data.by_number.constFind(prefix + QString::number(number.captured(2).toInt()));
            if (found != data.by_number.constEnd()) {
                return {*found};
            }
        }
    }
    if (!query_problem(text).isEmpty()) {
        return rows;
    }
    const QString folded = fold(text);
    const int count = static_cast<int>(data.entries.size());
    for (int i = 0; i < count && rows.size() < limit; ++i) {
        if (folded.isEmpty() || data.entries[i].folded.contains(folded)) {
            rows.append(i);
        }
    }
    return rows;
}

}  // namespace quorel
