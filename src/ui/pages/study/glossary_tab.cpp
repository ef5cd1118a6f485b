#include "ui/pages/study/glossary_tab.h"

namespace quorel {

GlossaryTab::GlossaryTab(const StudyFile& file, QWidget* parent)
    : ReferenceTab(QStringLiteral("Glossary"), QStringLiteral("Search terms, definitions, eras\u2026"), parent) {
    load(file, QStringLiteral("terms"));
}

QString GlossaryTab::list_label(const StudyEntry& entry) const { return entry.value(QStringLiteral("term")); }

QString GlossaryTab::searchable(const StudyEntry& entry) const {
    return QStringList{entry.value(QStringLiteral("term")), entry.value(QStringLiteral("era")),
                       entry.value(QStringLiteral("definition")), entry.value(QStringLiteral("related"))}
        .join(QLatin1Char('\n'));
}

QString GlossaryTab::render(const StudyEntry& entry) const {
    QString html = QStringLiteral("<h3>%1</h3>").arg(escaped(entry.value(QStringLiteral("term"))));
    const QString era = entry.value(QStringLiteral("era"));
    if (!era.isEmpty()) {
        html += QStringLiteral("<p class=\"muted\">%1</p>").arg(escaped(era));
    }
    html += QStringLiteral("<p>%1</p>").arg(escaped(entry.value(QStringLiteral("definition"))));
    html += labelled(QStringLiteral("Related:"), entry.value(QStringLiteral("related")));
    return html;
}

ContextPayload GlossaryTab::context_payload(const StudyEntry& entry) const {
    ContextPayload payload;
    payload.title = entry.value(QStringLiteral("term"));
    payload.subtitle = QStringLiteral("Glossary");
    payload.facts = {{QStringLiteral("Era"), entry.value(QStringLiteral("era"))},
                     {QStringLiteral("Related"), entry.value(QStringLiteral("related"))}};
    payload.body = entry.value(QStringLiteral("definition"));
    return payload;
}

}  // namespace quorel
