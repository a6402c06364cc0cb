// ReplyReader: typed reads of the account service's JSON replies. Reading a member as a type it
// does not have (a number where a string is expected, an array where an object is) marks the reply
// bad instead of throwing, so the parsers report a parse failure; a missing member reads as empty.
// Used by Logic's reply parsers on its workers.
#pragma once

#include <json/json.h>

#include <memory>
#include <string>
#include "trading/JsonReply.h"

class ReplyReader {
 public:
  // Parses `text`; false when it is not JSON or nests too deep (never throws).
  static bool Parse(const std::string& text, Json::Value& root) { return ParseJsonReply(text, &root); }

  // True once any read met a wrong type.
  bool Bad() const { return bad_; }

  // The member, or null when `object` is not an object or lacks it.
  static const Json::Value& Member(const Json::Value& object, const char* key) {
    static const Json::Value kNull;
    if (!object.isObject()) return kNull;
    const Json::Value* found = object.find(key, key + std::char_traits<char>::length(key));
    return found ? *found : kNull;
  }
  // An object member, or null when missing; another type marks the reply bad.
  const Json::Value& Object(const Json::Value& object, const char* key) { return Typed(Member(object, key), Json::objectValue); }
  const Json::Value& Array(const Json::Value& object, const char* key) { return Typed(Member(object, key), Json::arrayValue); }
  std::string String(const Json::Value& object, const char* key) {
    const Json::Value& v = Member(object, key);
    if (v.isNull()) return {};
    if (!v.isString()) return Mark(std::string());
    return v.asString();
  }
  int Int(const Json::Value& object, const char* key) {
    const Json::Value& v = Member(object, key);
    if (v.isNull()) return 0;
    if (!v.isInt()) return Mark(0);
    return v.asInt();
  }
  unsigned UInt(const Json::Value& object, const char* key) {
    const Json::Value& v = Member(object, key);
    if (v.isNull()) return 0;
    if (!v.isUInt()) return Mark(0u);
    return v.asUInt();
  }
  bool Bool(const Json::Value& object, const char* key) {
    const Json::Value& v = Member(object, key);
    if (v.isNull()) return false;
    if (!v.isBool()) return Mark(false);
    return v.asBool();
  }

 private:
  const Json::Value& Typed(const Json::Value& v, Json::ValueType type) {
    static const Json::Value kNull;
    if (v.isNull() || v.type() == type) return v;
    bad_ = true;
    return kNull;
  }
  template <class T>
  T Mark(T value) {
    bad_ = true;
    return value;
  }
  bool bad_ = false;
};
