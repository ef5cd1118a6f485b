#pragma once

#include "database/row.h"
#include "ui/pages/page.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace quorel {

class BibleService;
class EmptyState;
class SearchField;
class Task;
class TaskRunner;

// Browse a translation chapter by chapter, jump to a typed reference, annotate a verse (note, highlight,
// bookmark), copy it with its reference, import a CSV or JSON translation (on the task runner) and remove one.
class BiblePage : public Page {
    Q_OBJECT

public:
    static constexpr int VERSE_ROW_HEIGHT = 28;
    static constexpr int VERSE_COLUMN_MIN_WIDTH = 76;
    // Item data role of a verse row's first cell: the verse's stored record as a QVariantMap.
    static constexpr int VERSE_ROLE = Qt::UserRole;

    BiblePage(BibleService& bible, TaskRunner& tasks, QWidget* parent = nullptr);

    void refresh() final;

    void import_translation();
    void remove_translation();
    void load_books();
    void load_chapters();
    void load_passage();
    void go_to_reference();
    void load_annotation();
    void save_annotation();
    void copy_verse();

private:
    const Row* translation_row(qint64 id) const;
    std::optional<qint64> current_translation() const;
    QString current_book() const;
    std::optional<int> current_chapter() const;
    QVariantMap current_record() const;
    void select_translation(qint64 id);
    void select_verse_row(qint64 verse_id);
    void import_finished(qint64 translation_id);
    void import_failed(const QString& sentence);

    BibleService& bible_;
    TaskRunner& tasks_;
    std::optional<qint64> current_verse_id_;
    qint64 current_verse_translation_ = 0;

    QComboBox* translations_ = nullptr;
    // The translations as the last refresh read them (the combo box lists them in this order).
    Rows translation_rows_;
    QComboBox* books_ = nullptr;
    QComboBox* chapters_ = nullptr;
    SearchField* reference_ = nullptr;
    QLabel* info_ = nullptr;
    QTableWidget* verses_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QCheckBox* highlighted_ = nullptr;
    QCheckBox* bookmarked_ = nullptr;
    QPushButton* import_button_ = nullptr;
    EmptyState* empty_ = nullptr;
    // The running import, if any: one at a time.
    QPointer<Task> import_;
};

}  // namespace quorel
