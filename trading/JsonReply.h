// ParseJsonReply: the one reader of JSON that comes from outside (server replies, downloaded
// files). Nesting deeper than kJsonReplyDepthLimit, bad syntax and any error of the library come
// back as false with the reason; nothing is thrown past it.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>

// Deeper nesting than any reply of the services needs; far below the library's own limit, whose
// excess the library reports by throwing.
constexpr int kJsonReplyDepthLimit = 64;

// Parses [begin, end) into `root`; false with `error` (when given) set to the reason.
bool ParseJsonReply(const char* begin, const char* end, Json::Value* root, std::string* error = nullptr);
inline bool ParseJsonReply(const std::string& text, Json::Value* root, std::string* error = nullptr) {
  return ParseJsonReply(text.data(), text.data() + text.size(), root, error);
}

// The integer part of a JSON number (a fraction is cut off: 12.9 reads 12) when it lies in
// [min, max]; false for another type, NaN, an infinity or a value out of range, which is never
// converted.
bool JsonIntegerInRange(const Json::Value& value, std::int64_t min, std::int64_t max, std::int64_t* out);
