/*
 * Parses JSON text and reads integers from it without letting a library error or an unchecked
 * conversion through. On failure the root is reset to null, so the caller never sees a half-read
 * tree.
 */
#include "trading/JsonReply.h"

#include <cmath>
#include <exception>
#include <memory>

bool ParseJsonReply(const char* begin, const char* end, Json::Value* root, std::string* error) {
  Json::CharReaderBuilder builder;
  builder["stackLimit"] = kJsonReplyDepthLimit;
  builder["allowSpecialFloats"] = false;
  std::string errors;
  bool ok = false;
  try {
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    ok = reader->parse(begin, end, root, &errors);
  } catch (const std::exception& e) {
    errors = e.what();
    ok = false;
  }
  if (!ok) {
    *root = Json::Value();
    if (error) *error = errors.empty() ? std::string("not JSON") : errors;
  }
  return ok;
}

bool JsonIntegerInRange(const Json::Value& value, std::int64_t min, std::int64_t max, std::int64_t* out) {
  if (value.isInt64()) {
    const std::int64_t v = value.asInt64();
    if (v < min || v > max) return false;
    *out = v;
    return true;
  }
  if (value.isUInt64()) {
    // Only values above 9223372036854775807 get past the isInt64 test, so the comparison with max
    // refuses them.
    const std::uint64_t v = value.asUInt64();
    if (max < 0 || v > std::uint64_t(max)) return false;
    if (min > 0 && v < std::uint64_t(min)) return false;
    *out = std::int64_t(v);
    return true;
  }
  if (!value.isDouble()) return false;
  // The fraction goes before the range test: 12.9 passes a max of 12, and -3.7 reads as -3.
  const double d = std::trunc(value.asDouble());
  // Compared as doubles before any conversion: 2^63 and beyond never reach the cast.
  if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return false;
  const std::int64_t v = std::int64_t(d);
  if (v < min || v > max) return false;
  *out = v;
  return true;
}
