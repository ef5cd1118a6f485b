#pragma once

#include <QLatin1String>

// The page names: tab titles, sidebar entries, the values of the `open_tabs` and `startup_page` settings and the
// arguments of `navigate`. Exact texts; write them through these constants. Constant-initialised, so they can be
// used while other globals (the navigation groups) are initialised.
namespace quorel::page_names {

inline constexpr QLatin1String DASHBOARD{"Dashboard"};
inline constexpr QLatin1String COURSES{"Courses"};
inline constexpr QLatin1String BIBLE{"Bible"};
inline constexpr QLatin1String STUDY_TOOLS{"Study Tools"};
inline constexpr QLatin1String LIBRARY{"Library"};
inline constexpr QLatin1String SEARCH{"Search"};
inline constexpr QLatin1String LEXICON{"Lexicon"};
inline constexpr QLatin1String CHURCH_FATHERS{"Church Fathers"};
inline constexpr QLatin1String COUNCILS{"Councils"};
inline constexpr QLatin1String TIMELINE{"Timeline"};
inline constexpr QLatin1String MAPS{"Maps"};
inline constexpr QLatin1String RESEARCH_PROJECTS{"Research Projects"};
inline constexpr QLatin1String NOTES{"Notes"};
inline constexpr QLatin1String QUOTATIONS{"Quotations"};
inline constexpr QLatin1String CITATIONS{"Citations"};
inline constexpr QLatin1String AI_ASSISTANT{"AI Assistant"};
inline constexpr QLatin1String IMPORT_CENTER{"Import Center"};
inline constexpr QLatin1String SETTINGS{"Settings"};

}  // namespace quorel::page_names
