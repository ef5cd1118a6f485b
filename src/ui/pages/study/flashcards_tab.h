#pragma once

#include "services/study_service.h"
#include "ui/pages/page.h"

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace quorel {

class Card;
class EmptyState;

// Leitner review over the four decks: cards come from the lowest box that holds any card of the deck, "Got it"
// moves a card up a box and "Again" sends it back to the first. Progress is saved after every grade and reset.
class FlashcardsTab : public Page {
    Q_OBJECT

public:
    static constexpr int DECK_BOX_MIN_WIDTH = 230;
    static constexpr int CARD_TEXT_MAX_WIDTH = 760;

    FlashcardsTab(StudyService& service, QList<Deck> decks, QWidget* parent = nullptr);

    void next_card();
    void reveal();
    void grade(bool correct);
    void reset_deck();
    // Updates the statistics (and redraws the empty state of an unusable deck in the active palette).
    void refresh() override;

    const Deck& current_deck() const;
    // The card on show, or null when the deck is empty.
    const Flashcard* current_card() const;
    bool revealed() const { return revealed_; }
    const FlashcardProgress& progress() const { return progress_; }

private:
    void set_buttons();
    void update_statistics();
    void show_deck_state();

    StudyService& service_;
    QList<Deck> decks_;
    FlashcardProgress progress_;
    int current_ = -1;
    bool revealed_ = false;
    QStackedWidget* stack_ = nullptr;
    Card* card_ = nullptr;
    EmptyState* unavailable_ = nullptr;

    // Object names: FlashcardsDeck and FlashcardsSkip; the other widgets' names are their style roles, unique
    // within the FlashcardsControls row and the FlashcardsText column (the styled buttons differ by their text).
    QComboBox* deck_box_ = nullptr;
    QLabel* statistics_ = nullptr;
    QPushButton* reset_button_ = nullptr;
    QLabel* prompt_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* answer_ = nullptr;
    QPushButton* show_button_ = nullptr;
    QPushButton* again_button_ = nullptr;
    QPushButton* got_it_button_ = nullptr;
    QPushButton* skip_button_ = nullptr;
};

}  // namespace quorel
