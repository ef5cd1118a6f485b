#pragma once

#include "ui/pages/page.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <utility>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;

namespace quorel {

class CitationService;

// Bibliographic records, newest first, each flagged complete or incomplete, with every formatted style of the
// selected one ready to copy; new ones come from CitationDialog.
class CitationsPage : public Page {
    Q_OBJECT

public:
    // The copy choice that takes the whole output rather than one style.
    static inline const QString ALL_STYLES = QStringLiteral("All styles");

    explicit CitationsPage(CitationService& citations, QWidget* parent = nullptr);

    // (heading, formatted text) of every style, in the order shown.
    static QList<std::pair<QString, QString>> formatted_styles(const QVariantMap& record);

    void refresh() final;
    void add();
    void show_formatted(QListWidgetItem* item);
    // Copies the chosen style (or all of them) of the shown citation; nothing when none is shown.
    void copy_output();

private:
    void fill();

    CitationService& citations_;
    QListWidget* list_ = nullptr;
    QPlainTextEdit* output_ = nullptr;
    QComboBox* copy_choice_ = nullptr;
    QVariantMap shown_;
};

}  // namespace quorel
