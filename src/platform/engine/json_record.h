#pragma once
// Fills a plain record from one JSON object by member name: the one reader behind the
// account server's answers, the data assets and template fields that hold records. Two
// ways to read a member:
//   Read — the member may be left out: absent or null keeps the record's value; a member
//          of another type keeps it too, and a warning names the member and what was
//          expected, so a changed server or asset shows in the log instead of a crash.
//   Take — the member must be there: false (nothing logged, the value kept) when it is
//          absent, null or of another type; the caller says what the asset lacks.
// Whole numbers must fit the field: 3000000000 is not a 32-bit number and is refused,
// never wrapped.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace dg {

class JsonRecord {
 public:
  // `object` must outlive the reader. `owner` names the record in warnings
  // ("ReqLogin"); `topic` starts them ("account answer").
  JsonRecord(const nlohmann::json& object, std::string owner, std::string topic);

  // True when the value is a JSON object (only then has it members to read).
  bool isObject() const;

  void Read(const char* name, std::string& out) const;
  void Read(const char* name, std::optional<std::string>& out) const;
  void Read(const char* name, bool& out) const;
  void Read(const char* name, int32_t& out) const;
  void Read(const char* name, int64_t& out) const;
  void Read(const char* name, float& out) const;

  bool Take(const char* name, std::string& out) const;
  bool Take(const char* name, int32_t& out) const;
  bool Take(const char* name, int64_t& out) const;

  // The member, or nullptr when absent or null (null stands for "none") or when the value
  // is not an object.
  const nlohmann::json* Member(const char* name) const;

  // True when `v` is a whole number that fits Int.
  static bool FitsInt32(const nlohmann::json& v);
  static bool FitsInt64(const nlohmann::json& v);

 private:
  template <class T>
  void ReadAs(const char* name, T& out) const;
  void Mismatch(const char* name, const nlohmann::json& v, const char* expected) const;

  const nlohmann::json& object_;
  std::string owner_;
  std::string topic_;
};

}  // namespace dg
