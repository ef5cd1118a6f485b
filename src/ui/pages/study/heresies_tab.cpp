#include "ui/pages/study/heresies_tab.h"

namespace quorel {

HeresiesTab::HeresiesTab(const StudyFile& file, QWidget* parent)
    : ReferenceTab(QStringLiteral("Heresies"), QStringLiteral("Search movements, claims, councils\u2026"), parent) {
    load(file, QStringLiteral("movements"));
}

QString HeresiesTab::list_label(const StudyEntry& entry) const {
    // The era may be empty: the separator stays, so every row reads alike.
    return QStringLiteral("%1  \u00b7  %2")
        .arg(entry.value(QStringLiteral("name")), entry.value(QStringLiteral("era")));
}

QString HeresiesTab::searchable(const StudyEntry& entry) const {
    QStringList parts;
    for (const char* key : {"name", "era", "claim", "response", "answered_by", "addressed_at", "note"}) {
        parts.append(entry.value(QString::fromLatin1(key)));
    }
    return parts.join(QLatin1Char('\n'));
}

QString HeresiesTab::render(const StudyEntry& entry) const {
    QString html = QStringLiteral("<h3>%1</h3><p class=\"muted\">%2</p>")
                       .arg(escaped(entry.value(QStringLiteral("name"))), escaped(entry.value(QStringLiteral("era"))));
    html += QStringLiteral("<h4>The claim</h4><p>%1</p>").arg(escaped(entry.value(QStringLiteral("claim"))));
    html +=
        QStringLiteral("<h4>The church's answer</h4><p>%1</p>").arg(escaped(entry.value(QStringLiteral("response"))));
    html += labelled(QStringLiteral("Answered by:"), entry.value(QStringLiteral("answered_by")));
    html += labelled(QStringLiteral("Addressed at:"), entry.value(QStringLiteral("addressed_at")));
    const QString note = entry.value(QStringLiteral("note"));
    if (!note.isEmpty()) {
        html += QStringLiteral("<blockquote>%1</blockquote>").arg(escaped(note));
    }
    return html;
}

ContextPayload HeresiesTab::context_payload(const StudyEntry& entry) const {
    ContextPayload payload;
    payload.title = entry.value(QStringLiteral("name"));
    payload.subtitle = entry.value(QStringLiteral("era"));
    payload.facts = {{QStringLiteral("Answered by"), entry.value(QStringLiteral("answered_by"))},
                     {QStringLiteral("Addressed at"), entry.value(QStringLiteral("addressed_at"))}};
    payload.body = entry.value(QStringLiteral("claim"));
    return payload;
}

}  // namespace quorel
