#include "ui/components/prompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace quorel {

namespace {

struct PromptState {
    bool scripted = false;
    QList<QVariant> answers;
    QList<Prompts::Record> records;
};

PromptState& state() {
    static PromptState instance;
    return instance;
}

// Records the prompt; in scripted mode returns the queued answer (an invalid QVariant when none is queued).
// Messages need no answer and never take one from the queue.
std::optional<QVariant> scripted_answer(Prompts::Kind kind, const QString& title, const QString& text) {
    PromptState& s = state();
    s.records.append({kind, title, text});
    if (!s.scripted) {
        return std::nullopt;
    }
    const bool is_message =
        kind == Prompts::Kind::Information || kind == Prompts::Kind::Warning || kind == Prompts::Kind::Critical;
    if (is_message || s.answers.isEmpty()) {
        return QVariant();
    }
    return s.answers.takeFirst();
}

}  // namespace

void Prompts::information(QWidget* parent, const QString& title, const QString& text) {
    if (!scripted_answer(Kind::Information, title, text)) {
        QMessageBox::information(parent, title, text);
    }
}

void Prompts::warning(QWidget* parent, const QString& title, const QString& text) {
    if (!scripted_answer(Kind::Warning, title, text)) {
        QMessageBox::warning(parent, title, text);
    }
}

void Prompts::critical(QWidget* parent, const QString& title, const QString& text) {
    if (!scripted_answer(Kind::Critical, title, text)) {
        QMessageBox::critical(parent, title, text);
    }
}

bool Prompts::question(QWidget* parent, const QString& title, const QString& text, bool default_yes) {
    if (auto answer = scripted_answer(Kind::Question, title, text)) {
        return answer->toBool();
    }
    const auto chosen = QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                              default_yes ? QMessageBox::Yes : QMessageBox::No);
    return chosen == QMessageBox::Yes;
}

QString Prompts::open_file(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
    if (auto answer = scripted_answer(Kind::OpenFile, caption, folder)) {
        return answer->toString();
    }
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QStringList Prompts::open_files(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
    if (auto answer = scripted_answer(Kind::OpenFiles, caption, folder)) {
        return answer->toStringList();
    }
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
}

QString Prompts::save_file(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter) {
    if (auto answer = scripted_answer(Kind::SaveFile, caption, suggested)) {
        return answer->toString();
    }
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

QString Prompts::directory(QWidget* parent, const QString& caption, const QString& folder) {
    if (auto answer = scripted_answer(Kind::Directory, caption, folder)) {
        return answer->toString();
    }
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

std::optional<QString> Prompts::text(QWidget* parent, const QString& title, const QString& label,
                                     const QString& value) {
    if (auto answer = scripted_answer(Kind::Text, title, label)) {
        if (!answer->isValid()) {
            return std::nullopt;
        }
        return answer->toString();
    }
    bool ok = false;
    const QString entered = QInputDialog::getText(parent, title, label, QLineEdit::Normal, value, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return entered;
}

std::optional<QString> Prompts::item(QWidget* parent, const QString& title, const QString& label,
                                     const QStringList& items, int current) {
    if (auto answer = scripted_answer(Kind::Item, title, label)) {
        if (!answer->isValid()) {
            return std::nullopt;
        }
        return answer->toString();
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parent, title, label, items, current, false, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return chosen;
}

void Prompts::set_scripted(bool scripted) { state().scripted = scripted; }

bool Prompts::scripted() { return state().scripted; }

void Prompts::answer(const QVariant& value) { state().answers.append(value); }

QList<Prompts::Record> Prompts::records() { return state().records; }

void Prompts::reset() {
    state().answers.clear();
    state().records.clear();
}

}  // namespace quorel
