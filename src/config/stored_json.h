#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace quorel {

// Values the program stores as JSON (manifests, pack records, settings) are a few levels deep. A deeper value
// cannot be one the program wrote, and copying or printing it recurses once per level: past this depth a value
// reads as unreadable.
inline constexpr int MAX_STORED_JSON_DEPTH = 64;

// Stored JSON text as a value, or none when it is not JSON or nests deeper than `max_depth`. Parsing itself
// does not recurse, and nothing deeper than the limit is kept while it runs.
template <class Json>
std::optional<Json> parse_stored_json(std::string_view text, int max_depth = MAX_STORED_JSON_DEPTH) {
    bool too_deep = false;
    Json value = Json::parse(
        text.begin(), text.end(),
        [&](int depth, typename Json::parse_event_t, Json&) {
            too_deep = too_deep || depth > max_depth;
            return !too_deep;
        },
        false);
    if (too_deep || value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace quorel
