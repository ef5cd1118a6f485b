#include "ui/pages/courses/assignment_tab.h"

#include "services/curriculum_catalog.h"
#include "services/curriculum_service.h"
#include "ui/components/kit.h"
#include "ui/components/section_heading.h"
#include "ui/pages/courses/courses_layout.h"
#include "ui/pages/page_helpers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QVBoxLayout>

namespace quorel {

AssignmentTab::AssignmentTab(CurriculumService& curriculum, QWidget* parent)
    : QWidget(parent), curriculum_(curriculum) {
    setObjectName(QStringLiteral("CoursesAssignmentTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 0);

    unit_list_ = courses::word_wrapping_list(QStringLiteral("CoursesUnits"), LIST_MIN_WIDTH, LIST_MAX_WIDTH);
    connect(unit_list_, &QListWidget::currentRowChanged, this, [this](int row) { show_unit(row); });

    auto* right = new QWidget;
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(14, 0, 0, 0);
    column->setSpacing(8);
    unit_title_ = label(QStringLiteral("Select a weekly assignment"), QStringLiteral("CardTitle"), true);
    unit_objective_ = label(QString(), QStringLiteral("Faint"), true);
    unit_prompt_ = label(QString(), QStringLiteral("Muted"), true);

    auto* form = new QFormLayout;
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    status_ = new QComboBox;
    status_->setObjectName(QStringLiteral("CoursesStatus"));
    status_->addItems(SUBMISSION_STATUSES);
    status_->setMaximumWidth(DUE_DATE_WIDTH);
    due_date_ = new QLineEdit;
    due_date_->setObjectName(QStringLiteral("CoursesDueDate"));
    due_date_->setPlaceholderText(QStringLiteral("YYYY-MM-DD (optional)"));
    due_date_->setMaximumWidth(DUE_DATE_WIDTH);
    form->addRow(QStringLiteral("Status"), status_);
    form->addRow(QStringLiteral("Personal due date"), due_date_);

    // The response with its word count below (the count's object name is its style role; the holder names both).
    auto* draft = new QWidget;
    draft->setObjectName(QStringLiteral("CoursesDraft"));
    auto* draft_layout = new QVBoxLayout(draft);
    draft_layout->setContentsMargins(0, 0, 0, 0);
    draft_layout->setSpacing(8);
    response_ = new QPlainTextEdit;
    response_->setObjectName(QStringLiteral("CoursesResponse"));
    response_->setPlaceholderText(
        QStringLiteral("Draft the weekly response here. Your work is stored only in your local Quorel Library data."));
    word_count_ = label(QStringLiteral("0 words"), QStringLiteral("Faint"));
    connect(response_, &QPlainTextEdit::textChanged, this,
            [this] { word_count_->setText(word_count_text(response_->toPlainText())); });
    draft_layout->addWidget(response_, 1);
    draft_layout->addWidget(word_count_);

    self_assessment_ = new QPlainTextEdit;
    self_assessment_->setObjectName(QStringLiteral("CoursesSelfAssessment"));
    self_assessment_->setMaximumHeight(SELF_ASSESSMENT_MAX_HEIGHT);
    self_assessment_->setPlaceholderText(
        QStringLiteral("What is strongest? What evidence or counterargument still needs work?"));

    const auto mark_dirty = [this] {
        if (!loading_unit_) {
            draft_dirty_ = true;
        }
    };
    connect(response_, &QPlainTextEdit::textChanged, this, mark_dirty);
    connect(self_assessment_, &QPlainTextEdit::textChanged, this, mark_dirty);
    connect(due_date_, &QLineEdit::textEdited, this, mark_dirty);
    connect(status_, &QComboBox::activated, this, mark_dirty);

    auto* save_row = new QWidget;
    save_row->setObjectName(QStringLiteral("CoursesSaveRow"));
    auto* save_layout = new QHBoxLayout(save_row);
    save_layout->setContentsMargins(0, 0, 0, 0);
    save_layout->setSpacing(8);
    save_layout->addWidget(courses::named(
        action_button(
            QStringLiteral("Save assignment"), QStringLiteral("save"), [this] { Q_EMIT save_requested(); }, true),
        QStringLiteral("CoursesSave")));
    save_status_ = label(QString(), QStringLiteral("Faint"));
    save_layout->addWidget(save_status_);
    save_layout->addStretch();

    column->addWidget(unit_title_);
    column->addWidget(unit_objective_);
    column->addWidget(unit_prompt_);
    column->addLayout(form);
    column->addWidget(new SectionHeading(QStringLiteral("Response / working draft")));
    column->addWidget(draft, 2);
    column->addWidget(new SectionHeading(QStringLiteral("Self-assessment / revision notes")));
    column->addWidget(self_assessment_);
    column->addWidget(save_row);

    layout->addWidget(courses::split(unit_list_, right, 290));
}

QString AssignmentTab::word_count_text(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const qsizetype count = text.split(blanks, Qt::SkipEmptyParts).size();
    return QString::number(count) + (count == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
}

void AssignmentTab::show_course(qint64 course_id) {
    const std::optional<qint64> remembered = unit_id_;
    unit_rows_ = curriculum_.units(course_id);
    int target = unit_rows_.isEmpty() ? -1 : 0;
    {
        const QSignalBlocker blocker(unit_list_);
        unit_list_->clear();
        for (int i = 0; i < unit_rows_.size(); ++i) {
            const Row& unit = unit_rows_[i];
            auto* item = new QListWidgetItem(
                QStringLiteral("Week %1 \u00B7 %2\n%3")
                    .arg(unit.integer(QStringLiteral("week_number")))
                    .arg(unit.text(QStringLiteral("title")), unit.text(QStringLiteral("submission_status"))));
            item->setData(Qt::UserRole, i);
            unit_list_->addItem(item);
            if (remembered && *remembered == unit.integer(QStringLiteral("id"))) {
                target = i;
            }
        }
        courses::fit_wrapped_entries(unit_list_);
        unit_list_->setCurrentRow(-1);
    }
    if (target >= 0) {
        unit_list_->setCurrentRow(target);
    } else {
        unit_id_.reset();
    }
}

void AssignmentTab::clear() {
    unit_rows_.clear();
    unit_list_->clear();
}

void AssignmentTab::show_unit(int row) {
    if (row < 0 || row >= unit_rows_.size()) {
        return;
    }
    const Row& unit = unit_rows_[row];
    const qint64 id = unit.integer(QStringLiteral("id"));
    const bool keep_draft = draft_dirty_ && unit_id_ && *unit_id_ == id;
    unit_id_ = id;
    unit_title_->setText(QStringLiteral("Week %1 \u00B7 %2")
                             .arg(unit.integer(QStringLiteral("week_number")))
                             .arg(unit.text(QStringLiteral("title"))));
    unit_objective_->setText(QStringLiteral("Objective: ") + unit.text(QStringLiteral("objectives")));
    unit_prompt_->setText(QStringLiteral("Assignment: ") + unit.text(QStringLiteral("assignment")));
    if (!keep_draft) {
        loading_unit_ = true;
        const int status = status_->findText(unit.text(QStringLiteral("submission_status")));
        status_->setCurrentIndex(status >= 0 ? status : 0);
        due_date_->setText(unit.text(QStringLiteral("due_date")));
        response_->setPlainText(unit.text(QStringLiteral("response")));
        self_assessment_->setPlainText(unit.text(QStringLiteral("self_assessment")));
        loading_unit_ = false;
        draft_dirty_ = false;
    }
    const QString saved = unit.text(QStringLiteral("submission_modified_at"));
    save_status_->setText(saved.isEmpty() ? QString() : QStringLiteral("Last saved ") + saved);
    word_count_->setText(word_count_text(response_->toPlainText()));
}

void AssignmentTab::select_unit(qint64 unit_id) {
    for (int i = 0; i < unit_rows_.size(); ++i) {
        if (unit_rows_[i].integer(QStringLiteral("id")) == unit_id) {
            unit_list_->setCurrentRow(i);
            return;
        }
    }
}

AssignmentTab::Draft AssignmentTab::draft() const {
    return {response_->toPlainText(), status_->currentText(), due_date_->text(), self_assessment_->toPlainText()};
}

}  // namespace quorel
