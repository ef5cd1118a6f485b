#include "ui/pages/study/flashcards_tab.h"

#include "ui/components/card.h"
#include "ui/components/empty_state.h"
#include "ui/components/kit.h"
#include "ui/pages/page_helpers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorel {

namespace {

QLabel* card_text(const QString& role, bool wrap) {
    QLabel* text = label(QString(), role, wrap);
    // File texts are shown as written, never as markup.
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    return text;
}

}  // namespace

FlashcardsTab::FlashcardsTab(StudyService& service, QList<Deck> decks, QWidget* parent)
    : Page(parent), service_(service), decks_(std::move(decks)) {
    setObjectName(QStringLiteral("FlashcardsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(10);

    deck_box_ = new QComboBox;
    deck_box_->setObjectName(QStringLiteral("FlashcardsDeck"));
    deck_box_->setMinimumWidth(DECK_BOX_MIN_WIDTH);
    for (const Deck& deck : decks_) {
        deck_box_->addItem(deck.name);
    }
    statistics_ = label(QString(), QStringLiteral("Faint"));
    reset_button_ = new QPushButton(QStringLiteral("Reset deck progress"));
    reset_button_->setObjectName(QStringLiteral("Ghost"));
    reset_button_->setCursor(Qt::PointingHandCursor);
    auto* controls_row = new QWidget;
    controls_row->setObjectName(QStringLiteral("FlashcardsControls"));
    auto* controls = new QHBoxLayout(controls_row);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    controls->addWidget(label(QStringLiteral("Deck")));
    controls->addWidget(deck_box_);
    controls->addWidget(statistics_);
    controls->addStretch();
    controls->addWidget(reset_button_);
    layout->addWidget(controls_row);

    card_ = new Card;
    card_->body->setContentsMargins(30, 34, 30, 30);
    card_->body->setSpacing(14);
    prompt_ = card_text(QStringLiteral("CardTitle"), true);
    hint_ = card_text(QStringLiteral("Faint"), true);
    answer_ = card_text(QStringLiteral("Muted"), true);
    show_button_ = action_button(QStringLiteral("Show answer"), QStringLiteral("eye"), {}, true);
    again_button_ = action_button(QStringLiteral("Again"), QStringLiteral("refresh"), {});
    again_button_->setObjectName(QStringLiteral("Danger"));
    got_it_button_ = action_button(QStringLiteral("Got it"), QStringLiteral("check"), {}, true);
    skip_button_ = action_button(QStringLiteral("Skip"), QStringLiteral("arrow-right"), {});
    skip_button_->setObjectName(QStringLiteral("FlashcardsSkip"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(9);
    buttons->addStretch();
    for (QPushButton* button : {show_button_, again_button_, got_it_button_, skip_button_}) {
        buttons->addWidget(button);
    }
    buttons->addStretch();
    // The texts keep to a readable measure in the middle of a wide card.
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("FlashcardsText"));
    column->setMaximumWidth(CARD_TEXT_MAX_WIDTH);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* texts = new QVBoxLayout(column);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(14);
    texts->addWidget(prompt_);
    texts->addWidget(hint_);
    texts->addWidget(answer_);
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(column, 10);
    centred->addStretch(1);
    card_->body->addStretch();
    card_->add_layout(centred);
    card_->add_layout(buttons);
    card_->body->addStretch();

    stack_ = new QStackedWidget;
    stack_->addWidget(card_);
    layout->addWidget(stack_, 1);

    connect(deck_box_, &QComboBox::currentIndexChanged, this, [this] { guard([this] { next_card(); }); });
    connect(show_button_, &QPushButton::clicked, this, [this] { guard([this] { reveal(); }); });
    connect(again_button_, &QPushButton::clicked, this, [this] { guard([this] { grade(false); }); });
    connect(got_it_button_, &QPushButton::clicked, this, [this] { guard([this] { grade(true); }); });
    connect(skip_button_, &QPushButton::clicked, this, [this] { guard([this] { next_card(); }); });
    connect(reset_button_, &QPushButton::clicked, this, [this] { guard([this] { reset_deck(); }); });

    // Progress that cannot be read at all (a database failure) leaves the review usable from scratch.
    guard([this] { progress_ = service_.load_progress(); });
    next_card();
}

const Deck& FlashcardsTab::current_deck() const {
    static const Deck none;
    const int index = deck_box_->currentIndex();
    return index >= 0 && index < decks_.size() ? decks_[index] : none;
}

const Flashcard* FlashcardsTab::current_card() const {
    const Deck& deck = current_deck();
    return current_ >= 0 && current_ < deck.cards.size() ? &deck.cards[current_] : nullptr;
}

void FlashcardsTab::next_card() {
    const Deck& deck = current_deck();
    show_deck_state();
    revealed_ = false;
    answer_->clear();
    if (deck.cards.isEmpty()) {
        current_ = -1;
        prompt_->setText(QStringLiteral("This deck is empty."));
        hint_->clear();
    } else {
        const QList<int> candidates = draw_candidates(deck, progress_);
        current_ = candidates.at(static_cast<int>(QRandomGenerator::global()->bounded(candidates.size())));
        prompt_->setText(deck.cards[current_].front);
        hint_->setText(deck.cards[current_].detail);
    }
    set_buttons();
    update_statistics();
}

void FlashcardsTab::reveal() {
    const Flashcard* card = current_card();
    if (card == nullptr) {
        return;
    }
    revealed_ = true;
    answer_->setText(card->back);
    set_buttons();
}

void FlashcardsTab::grade(bool correct) {
    const Flashcard* card = current_card();
    if (card == nullptr || !revealed_) {
        return;
    }
    // Saved first: when the write fails the card stays on show and nothing is counted.
    FlashcardProgress graded = progress_;
    grade_card(graded, card->id, correct);
    service_.save_progress(graded);
    progress_ = graded;
    next_card();
}

void FlashcardsTab::reset_deck() {
    FlashcardProgress remaining = progress_;
    reset_progress(remaining, current_deck());
    service_.save_progress(remaining);
    progress_ = remaining;
    next_card();
    Q_EMIT notify(QStringLiteral("Deck progress reset."), QStringLiteral("info"));
}

void FlashcardsTab::refresh() {
    show_deck_state();
    update_statistics();
}

void FlashcardsTab::set_buttons() {
    const bool has_card = current_card() != nullptr;
    show_button_->setVisible(has_card && !revealed_);
    skip_button_->setVisible(has_card && !revealed_);
    again_button_->setVisible(has_card && revealed_);
    got_it_button_->setVisible(has_card && revealed_);
}

void FlashcardsTab::update_statistics() {
    const Deck& deck = current_deck();
    statistics_->setText(QStringLiteral("%1 of %2 known").arg(known_count(deck, progress_)).arg(deck.cards.size()));
    reset_button_->setEnabled(!deck.cards.isEmpty());
}

// A deck whose file could not be used says so in place of the card; the other decks go on working. Drawn
// afresh each time, so the message names the deck and the glyph follows the palette.
void FlashcardsTab::show_deck_state() {
    if (unavailable_ != nullptr) {
        stack_->removeWidget(unavailable_);
        delete unavailable_;
        unavailable_ = nullptr;
    }
    const Deck& deck = current_deck();
    if (deck.error.isEmpty()) {
        stack_->setCurrentWidget(card_);
        return;
    }
    unavailable_ = new EmptyState(
        QStringLiteral("alert"), QStringLiteral("Study file unavailable"),
        deck.error + QStringLiteral(" The \u201c%1\u201d deck is empty until the file is restored.").arg(deck.name));
    stack_->addWidget(unavailable_);
    stack_->setCurrentWidget(unavailable_);
}

}  // namespace quorel
