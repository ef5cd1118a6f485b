#include "ui/pages/study/creeds_tab.h"

namespace quorel {

CreedsTab::CreedsTab(const StudyFile& file, QWidget* parent)
    : ReferenceTab(QStringLiteral("Creeds"), QStringLiteral("Search creeds and definitions\u2026"), parent) {
    load(file, QStringLiteral("creeds"));
}

QString CreedsTab::list_label(const StudyEntry& entry) const { return entry.value(QStringLiteral("title")); }

QString CreedsTab::searchable(const StudyEntry& entry) const {
    return QStringList{entry.value(QStringLiteral("title")), entry.value(QStringLiteral("date")),
                       entry.value(QStringLiteral("text"))}
        .join(QLatin1Char('\n'));
}

QString CreedsTab::render(const StudyEntry& entry) const {
    QString html =
        QStringLiteral("<h3>%1</h3><p class=\"muted\">%2</p>")
            .arg(escaped(entry.value(QStringLiteral("title"))), escaped(entry.value(QStringLiteral("date"))));
    const QString note = entry.value(QStringLiteral("note"));
    if (!note.isEmpty()) {
        html += QStringLiteral("<blockquote>%1</blockquote>").arg(escaped(note));
    }
    html += paragraphs(entry.value(QStringLiteral("text")));
    const QString source = entry.value(QStringLiteral("source"));
    if (!source.isEmpty()) {
        html += QStringLiteral("<p class=\"muted\">%1</p>").arg(escaped(source));
    }
    return html;
}

ContextPayload CreedsTab::context_payload(const StudyEntry& entry) const {
    ContextPayload payload;
    payload.title = entry.value(QStringLiteral("title"));
    payload.subtitle = entry.value(QStringLiteral("date"));
    payload.facts = {{QStringLiteral("Source"), entry.value(QStringLiteral("source"))}};
    payload.body = entry.value(QStringLiteral("note"));
    return payload;
}

}  // namespace quorel
