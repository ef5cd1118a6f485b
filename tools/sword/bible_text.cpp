#include "sword/bible_text.h"

#include <swmodule.h>
#include <versekey.h>

#include <memory>
#include <ostream>
#include <utility>

namespace quorel::sword_text {

namespace {

struct BookState {
    BookEnd end;
    bool has_verses = false;
    int last_chapter = 0;  // the last verse entry with text, for a mark that sits in a heading
    int last_verse = 0;
};

bool before(int chapter, int verse, const BookEnd& end) {
    return chapter < end.chapter || (chapter == end.chapter && verse <= end.verse);
}

// The text of a verse entry that holds the verses after it, cut where each of them begins.
std::vector<Verse> unfold(const Verse& entry, const std::vector<FoldedVerse>& folded, const std::string& reference) {
    std::vector<std::size_t> starts;
    std::size_t from = 1;
    for (const FoldedVerse& verse : folded) {
        const std::size_t at = entry.text.find(verse.begins, from);
        if (verse.begins.empty() || at == std::string::npos) {
            throw ConversionError(reference + " holds no \"" + verse.begins + "\" to begin " +
                                  verse_label(*entry.book, verse.chapter, verse.verse) + " with");
        }
        starts.push_back(at);
        from = at + verse.begins.size();
    }
    std::vector<Verse> verses;
    verses.push_back({entry.book, entry.chapter, entry.verse, collapse(entry.text.substr(0, starts.front()))});
    for (std::size_t i = 0; i < folded.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : std::string::npos;
        verses.push_back({entry.book, folded[i].chapter, folded[i].verse,
                          collapse(entry.text.substr(starts[i], end == std::string::npos ? end : end - starts[i]))});
    }
    return verses;
}

}  // namespace

BibleEdition edition_of(const std::string& module_name) {
    BibleEdition edition;
    if (module_name == "engWEB2015eb") {
        // The translation prints the closing doxology as Romans 14:24-26 (and keeps only a footnote at 16:25);
        // the module's versification ends chapter 14 at verse 23.
        edition.folded["Rom.14.23"] = {{14, 24, "Now to him who is able to establish you"},
                                       {14, 25, "but now is revealed"},
                                       {14, 26, "to the only wise God"}};
    }
    return edition;
}

std::string verse_label(const Book& book, int chapter, int verse) {
    return std::string(book.code) + ' ' + std::to_string(chapter) + ':' + std::to_string(verse);
}

std::vector<std::string> verse_problems(const std::vector<Verse>& verses, const std::vector<BookEnd>& ends,
                                        const std::set<std::string>& left_out) {
    std::vector<std::string> problems;
    std::set<std::string> written;
    std::map<const Book*, const BookEnd*> end_of;
    for (const BookEnd& end : ends) {
        end_of[end.book] = &end;
    }
    for (const Verse& verse : verses) {
        const std::string label = verse_label(*verse.book, verse.chapter, verse.verse);
        written.insert(label);
        const std::size_t length = character_count(verse.text);
        if (length > LONGEST_VERSE) {
            problems.push_back(label + " has " + std::to_string(length) + " characters, more than any verse (" +
                               std::to_string(LONGEST_VERSE) + "): it holds text that is not the verse's");
        }
        const auto end = end_of.find(verse.book);
        if (end != end_of.end() && !before(verse.chapter, verse.verse, *end->second)) {
            problems.push_back(label + " comes after the end of its book at " +
                               verse_label(*verse.book, end->second->chapter, end->second->verse));
        }
    }
    for (const BookEnd& end : ends) {
        const std::string label = verse_label(*end.book, end.chapter, end.verse);
        if (!written.count(label) && !left_out.count(label)) {
            problems.push_back(std::string(end.book->title) + " ends at " + label + ", which is not written");
        }
    }
    return problems;
}

BibleSummary write_bible(sword::SWModule& module, const BibleEdition& edition, std::ostream& out) {
    std::unique_ptr<sword::SWKey> key_holder(module.createKey());
    auto* key = dynamic_cast<sword::VerseKey*>(key_holder.get());
    if (!key) {
        throw ConversionError(std::string(module.getName()) + " is not a Bible module");
    }
    // Headings hold no verse text, but a book's end may sit in one.
    key->setIntros(true);
    EntryRenderer renderer(true);
    BibleSummary summary;
    std::vector<Verse> verses;
    std::set<std::string> left_out;
    std::vector<std::string> book_order;
    std::map<std::string, BookState> books;
    std::set<std::string> unused;  // folded entries not met yet
    for (const auto& [reference, folded] : edition.folded) {
        unused.insert(reference);
    }
    for (key->setPosition(sword::TOP); !key->popError(); key->increment()) {
        if (key->getTestament() == 0 || key->getBook() == 0) {
            continue;  // module and testament headings
        }
        const std::string osis_book = key->getOSISBookName();
        const Book* book = book_for(osis_book);
        auto state = books.find(osis_book);
        if (state == books.end()) {
            book_order.push_back(osis_book);
            std::unique_ptr<sword::VerseKey> last(static_cast<sword::VerseKey*>(key->clone()));
            last->setChapter(last->getChapterMax());
            last->setVerse(last->getVerseMax());
            state = books.emplace(osis_book, BookState{{book, last->getChapter(), last->getVerse()}}).first;
        }
        module.setKey(*key);
        const std::string raw = module.getRawEntry();
        if (blank(raw)) {
            continue;
        }
        const int chapter = key->getChapter();
        const int number = key->getVerse();
        if (chapter == 0 || number == 0) {
            // A book whose end sits in the heading of a chapter that the module's versification adds ends with
            // the last verse before it.
            if (valid_utf8(raw) && (renderer.render(raw), renderer.closes_book()) && state->second.last_chapter > 0) {
                state->second.end.chapter = state->second.last_chapter;
                state->second.end.verse = state->second.last_verse;
            }
            continue;
        }
        ++summary.module_verses;
        if (!book || !valid_utf8(raw)) {
            summary.skipped.push_back(key->getOSISRef());
            continue;
        }
        state->second.has_verses = true;
        state->second.last_chapter = chapter;
        state->second.last_verse = number;
        const auto paragraphs = renderer.render(raw);
        if (renderer.closes_book()) {
            state->second.end.chapter = chapter;
            state->second.end.verse = number;
        }
        Verse verse{book, chapter, number, paragraphs.empty() ? std::string() : paragraphs.front().text};
        if (verse.text.empty()) {
            // The translation omits the verse and keeps only a footnote about it: no text to store.
            left_out.insert(verse_label(*book, chapter, number));
            summary.left_out.push_back(verse_label(*book, chapter, number));
            continue;
        }
        const std::string reference = key->getOSISRef();
        if (const auto folded = edition.folded.find(reference); folded != edition.folded.end()) {
            unused.erase(reference);
            std::vector<Verse> placed = unfold(verse, folded->second, reference);
            summary.placed += static_cast<long>(placed.size()) - 1;
            for (Verse& piece : placed) {
                verses.push_back(std::move(piece));
            }
        } else {
            verses.push_back(std::move(verse));
        }
    }

    std::vector<BookEnd> ends;
    for (const std::string& name : book_order) {
        const BookState& state = books.at(name);
        if (state.has_verses && state.end.book) {
            ends.push_back(state.end);
        } else if (!state.has_verses) {
            summary.books_without_verses.push_back(name);
        }
    }
    std::vector<std::string> problems = verse_problems(verses, ends, left_out);
    for (const std::string& reference : unused) {
        problems.push_back("the module has no text at " + reference + " to take the verses after it from");
    }
    if (!problems.empty()) {
        std::string message = module.getName() + std::string(": ");
        for (std::size_t i = 0; i < problems.size(); ++i) {
            message += (i ? "; " : "") + problems[i];
        }
        throw ConversionError(message);
    }

    std::set<const Book*> written_books;
    for (const Verse& verse : verses) {
        out << verse.book->code << ' ' << verse.chapter << ':' << verse.verse << ' ' << verse.text << '\n';
        written_books.insert(verse.book);
        const std::size_t length = character_count(verse.text);
        if (length > summary.longest) {
            summary.longest = length;
            summary.longest_label = verse_label(*verse.book, verse.chapter, verse.verse);
        }
    }
    summary.written = static_cast<long>(verses.size());
    summary.books = written_books.size();
    if (summary.written - summary.placed + static_cast<long>(summary.skipped.size() + summary.left_out.size()) !=
            summary.module_verses ||
        summary.written == 0) {
        throw ConversionError(module.getName() + std::string(": verse count mismatch"));
    }
    return summary;
}

}  // namespace quorel::sword_text
