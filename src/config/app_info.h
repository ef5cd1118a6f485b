#pragma once

namespace quorel {

inline constexpr const char* PACKAGE_VERSION = "1.0.0";
inline constexpr const char* APP_NAME = "Quorel Library";
inline constexpr const char* APP_ID = "QuorelLibrary";
inline constexpr const char* SUBTITLE = "A Personal Theological Research Library";
inline constexpr const char* ORGANIZATION_DOMAIN = "quorel-library.local";
inline constexpr const char* WEBSITE_URL = "https://quorel-library.org";
inline constexpr const char* DONATE_URL = "https://quorel-library.org/donate";

}  // namespace quorel
