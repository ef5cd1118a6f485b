#include "ui/theme/palette.h"

#include <array>
#include <utility>

namespace quorel {

namespace {

using Field = QString Palette::*;

const std::array<std::pair<const char*, Field>, 26>& fields() {
    static const std::array<std::pair<const char*, Field>, 26> table{{
        {"canvas", &Palette::canvas},
        {"surface", &Palette::surface},
        {"raised", &Palette::raised},
        {"raised_alt", &Palette::raised_alt},
        {"hover", &Palette::hover},
        {"pressed", &Palette::pressed},
        {"border", &Palette::border},
        {"border_strong", &Palette::border_strong},
        {"text", &Palette::text},
        {"muted", &Palette::muted},
        {"faint", &Palette::faint},
        {"accent", &Palette::accent},
        {"accent_hover", &Palette::accent_hover},
        {"accent_pressed", &Palette::accent_pressed},
        {"accent_soft", &Palette::accent_soft},
        {"on_accent", &Palette::on_accent},
        {"success", &Palette::success},
        {"success_soft", &Palette::success_soft},
        {"warning", &Palette::warning},
        {"warning_soft", &Palette::warning_soft},
        {"danger", &Palette::danger},
        {"danger_soft", &Palette::danger_soft},
        {"info", &Palette::info},
        {"info_soft", &Palette::info_soft},
        {"highlight", &Palette::highlight},
        {"shadow", &Palette::shadow},
    }};
    return table;
}

const Palette* active_palette = &DARK;

}  // namespace

QString Palette::value(const QString& token) const {
    for (const auto& [name, field] : fields()) {
        if (token == QLatin1String(name)) {
            return this->*field;
        }
    }
    return {};
}

const QStringList& Palette::token_names() {
    static const QStringList names = [] {
        QStringList list;
        for (const auto& entry : fields()) {
            list << QString::fromLatin1(entry.first);
        }
        return list;
    }();
    return names;
}

const Palette& palette() { return *active_palette; }

const Palette& palette(const QString& name) {
    if (name == QLatin1String("light")) {
        return LIGHT;
    }
    return DARK;
}

const Palette& set_active(const QString& name) {
    active_palette = &palette(name);
    return *active_palette;
}

QPalette base_palette(const Palette& p) {
    QPalette qp;
    const std::pair<QPalette::ColorRole, const QString*> roles[] = {
        {QPalette::Window, &p.canvas},
        {QPalette::WindowText, &p.text},
        {QPalette::Base, &p.raised},
        {QPalette::AlternateBase, &p.raised_alt},
        {QPalette::Text, &p.text},
        {QPalette::Button, &p.surface},
        {QPalette::ButtonText, &p.text},
        {QPalette::BrightText, &p.danger},
        {QPalette::Highlight, &p.accent},
        {QPalette::HighlightedText, &p.on_accent},
        {QPalette::ToolTipBase, &p.raised},
        {QPalette::ToolTipText, &p.text},
        {QPalette::PlaceholderText, &p.faint},
        {QPalette::Link, &p.accent},
        {QPalette::LinkVisited, &p.accent_pressed},
    };
    for (const auto& [role, token] : roles) {
        qp.setColor(QPalette::All, role, QColor(*token));
    }
    const QColor faint(p.faint);
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        qp.setColor(QPalette::Disabled, role, faint);
    }
    return qp;
}

}  // namespace quorel
