/*
 * Reads typed members out of one JSON object without letting a wrong type throw or overwrite the
 * caller's value. Read and Take both go through Member, which treats null as absent, and Convert,
 * which checks the type before it writes. They differ in what follows a failure: Read logs a
 * mismatch, while Take returns false and leaves the report to its caller.
 */
#include "platform/engine/json_record.h"

#include <limits>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace dg {
namespace {

using Json = nlohmann::json;

// Unsigned values are compared as uint64_t, so one above the int64_t range is refused rather than
// turning negative. For int32_t, 2147483648 exceeds the maximum 2147483647 and fails. A number
// stored as floating point, such as 3.0, is refused too.
template <class Int>
bool Fits(const Json& v) {
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<Int>::max());
  if (v.is_number_integer()) {
    const int64_t n = v.get<int64_t>();
    return n >= std::numeric_limits<Int>::min() && n <= std::numeric_limits<Int>::max();
  }
  return false;
}

const char* IntegerName(int bytes) { return bytes == 4 ? "a 32-bit whole number" : "a 64-bit whole number"; }

// One member as T, or nothing with `expected` naming what it should have been.
template <class T>
bool Convert(const Json& v, T& out, const char*& expected) {
  // Each branch sets expected before its check, so a failed conversion can be reported, and out is
  // written only after the check passes.
  if constexpr (std::is_same_v<T, std::string>) {
    expected = "a string";
    if (!v.is_string()) return false;
  } else if constexpr (std::is_same_v<T, bool>) {
    expected = "true or false";
    if (!v.is_boolean()) return false;
  } else if constexpr (std::is_same_v<T, float>) {
    // Whole numbers are accepted as well, but a float rounds large ones: 16777217 becomes
    // 16777216.
    expected = "a number";
    if (!v.is_number()) return false;
  } else {
    expected = IntegerName(sizeof(T));
    if (!Fits<T>(v)) return false;
  }
  out = v.get<T>();
  return true;
}

}  // namespace

JsonRecord::JsonRecord(const Json& object, std::string owner, std::string topic)
    : object_(object), owner_(std::move(owner)), topic_(std::move(topic)) {}

bool JsonRecord::isObject() const { return object_.is_object(); }

const Json* JsonRecord::Member(const char* name) const {
  if (!object_.is_object()) return nullptr;
  const auto it = object_.find(name);
  if (it == object_.end() || it->is_null()) return nullptr;
  // Points into the caller's JSON, so it is good only while that object lives and the member stays
  // in place.
  return &*it;
}

bool JsonRecord::FitsInt32(const Json& v) { return Fits<int32_t>(v); }
bool JsonRecord::FitsInt64(const Json& v) { return Fits<int64_t>(v); }

void JsonRecord::Mismatch(const char* name, const Json& v, const char* expected) const {
  // type_name gives the JSON kind, so an integer that is too large is reported as "number", with
  // the expected width beside it.
  log::Warning(topic_ + ": " + owner_ + "." + name + " is " + v.type_name() + ", expected " + expected +
               "; kept its initial value");
}

template <class T>
void JsonRecord::ReadAs(const char* name, T& out) const {
  if (const Json* v = Member(name)) {
    const char* expected = "";
    if (!Convert(*v, out, expected)) Mismatch(name, *v, expected);
  }
}

void JsonRecord::Read(const char* name, std::string& out) const { ReadAs(name, out); }
void JsonRecord::Read(const char* name, bool& out) const { ReadAs(name, out); }
void JsonRecord::Read(const char* name, int32_t& out) const { ReadAs(name, out); }
void JsonRecord::Read(const char* name, int64_t& out) const { ReadAs(name, out); }
void JsonRecord::Read(const char* name, float& out) const { ReadAs(name, out); }

// Null does not reset the optional: a value it already holds stays, just as when the member is
// absent.
void JsonRecord::Read(const char* name, std::optional<std::string>& out) const {
  if (const Json* v = Member(name)) {
    std::string value;
    const char* expected = "";
    if (Convert(*v, value, expected)) {
      out = std::move(value);
    } else {
      Mismatch(name, *v, expected);
    }
  }
}

template <class T>
static bool TakeMember(const JsonRecord& r, const char* name, T& out) {
  const Json* v = r.Member(name);
  const char* expected = "";
  return v && Convert(*v, out, expected);
}

bool JsonRecord::Take(const char* name, std::string& out) const { return TakeMember(*this, name, out); }
bool JsonRecord::Take(const char* name, int32_t& out) const { return TakeMember(*this, name, out); }
bool JsonRecord::Take(const char* name, int64_t& out) const { return TakeMember(*this, name, out); }

}  // namespace dg
