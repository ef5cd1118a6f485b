#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QWidget;

namespace quorel {

// The one way the interface asks or tells the user something modally: message boxes, question boxes, file and
// folder choosers and simple inputs. Tests switch on scripted mode and queue the answers, so no dialog ever
// blocks them; every prompt is recorded either way.
class Prompts {
public:
    enum class Kind { Information, Warning, Critical, Question, OpenFile, OpenFiles, SaveFile, Directory, Text, Item };

    struct Record {
        Kind kind;
        QString title;
        QString text;
    };

    static void information(QWidget* parent, const QString& title, const QString& text);
    static void warning(QWidget* parent, const QString& title, const QString& text);
    static void critical(QWidget* parent, const QString& title, const QString& text);
    // A Yes/No question box; true when the user answered Yes.
    static bool question(QWidget* parent, const QString& title, const QString& text, bool default_yes = false);

    // Empty text (or list) when the user cancelled.
    static QString open_file(QWidget* parent, const QString& caption, const QString& folder = {},
                             const QString& filter = {});
    static QStringList open_files(QWidget* parent, const QString& caption, const QString& folder = {},
                                  const QString& filter = {});
    static QString save_file(QWidget* parent, const QString& caption, const QString& suggested = {},
                             const QString& filter = {});
    static QString directory(QWidget* parent, const QString& caption, const QString& folder = {});

    // Absent when the user cancelled.
    static std::optional<QString> text(QWidget* parent, const QString& title, const QString& label,
                                       const QString& value = {});
    static std::optional<QString> item(QWidget* parent, const QString& title, const QString& label,
                                       const QStringList& items, int current = 0);

    // --- for tests ---
    // In scripted mode no dialog is shown: questions and inputs take the next queued answer, or the
    // cancelling answer (No, empty, absent) when the queue is empty.
    static void set_scripted(bool scripted);
    static bool scripted();
    // Queues the answer for the next question or input: a bool for questions, a QString for file, folder,
    // text and item prompts, a QStringList for open_files.
    static void answer(const QVariant& value);
    static QList<Record> records();
    static void reset();
};

}  // namespace quorel
