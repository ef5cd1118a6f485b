#pragma once

namespace quorel {

// From the build (the project's version in CMakeLists.txt).
inline constexpr const char* PACKAGE_VERSION = QUOREL_VERSION;
inline constexpr const char* APP_NAME = "Quorel Library";
inline constexpr const char* APP_ID = "QuorelLibrary";
inline constexpr const char* SUBTITLE = "A Personal Theological Research Library";
inline constexpr const char* ORGANIZATION_DOMAIN = "quorel-library.local";
inline constexpr const char* WEBSITE_URL = "https://quorel-library.org";
inline constexpr const char* DONATE_URL = "https://quorel-library.org/donate";

}  // namespace quorel
