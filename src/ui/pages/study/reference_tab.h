#pragma once

#include "services/study_service.h"
#include "ui/pages/page.h"

#include <QList>
#include <QString>
#include <QStringList>

class QListWidget;
class QSplitter;
class QTextBrowser;

namespace quorel {

class EmptyState;
class SearchField;

// A searchable list of study entries beside a reading pane. Subclasses say how an entry is listed, searched,
// rendered and described to the context panel, and call load() at the end of their constructor.
class ReferenceTab : public Page {
    Q_OBJECT

public:
    // The tab's object name is `name` + "Tab", its search field's, list's and splitter's `name` + "Search" / "List" /
    // "Splitter" (GlossaryTab, GlossarySearch, …); the reading pane is the tab's "Reader".
    ReferenceTab(const QString& name, const QString& placeholder, QWidget* parent = nullptr);

    // Renders the selected entry again, in the active palette's colours.
    void refresh() override;
    // Emits the selected entry's context when it has one.
    bool emit_context() override;

    virtual QString list_label(const StudyEntry& entry) const = 0;
    virtual QString searchable(const StudyEntry& entry) const = 0;
    virtual QString render(const StudyEntry& entry) const = 0;
    virtual ContextPayload context_payload(const StudyEntry& entry) const;

    // The entry shown in the reading pane, or null.
    const StudyEntry* current_entry() const;

protected:
    // Takes the entries under `key` of `file`; an unusable file shows an empty state naming it instead.
    void load(const StudyFile& file, const QString& key);

    static QString escaped(const QString& text);
    // Blank lines start paragraphs; single line feeds become line breaks.
    static QString paragraphs(const QString& text);
    // "<p><b>{label}</b> {text}</p>" when the text is not empty.
    static QString labelled(const QString& label, const QString& text);

private:
    void filter();
    void show_row(int row);
    void show_unavailable();

    QString error_;
    QList<StudyEntry> entries_;
    QStringList folded_;
    SearchField* search_ = nullptr;
    QListWidget* list_ = nullptr;
    QTextBrowser* reader_ = nullptr;
    QSplitter* splitter_ = nullptr;
    EmptyState* unavailable_ = nullptr;
};

}  // namespace quorel
