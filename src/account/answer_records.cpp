#include "account/answer_records.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace dg {
namespace {

using Json = nlohmann::json;

// Reads the members of one JSON object by name, leaving absent ones as they are.
class MemberReader {
 public:
  MemberReader(const Json& object, std::string owner) : object_(object), owner_(std::move(owner)) {}

  void Read(const char* name, std::string& out) const {
    if (const Json* v = Member(name)) {
      if (v->is_string()) {
        out = v->get<std::string>();
      } else {
        Mismatch(name, *v, "a string");
      }
    }
  }
  void Read(const char* name, std::optional<std::string>& out) const {
    if (const Json* v = Member(name)) {
      if (v->is_string()) {
        out = v->get<std::string>();
      } else {
        Mismatch(name, *v, "a string");
      }
    }
  }
  void Read(const char* name, bool& out) const {
    if (const Json* v = Member(name)) {
      if (v->is_boolean()) {
        out = v->get<bool>();
      } else {
        Mismatch(name, *v, "true or false");
      }
    }
  }
  template <class Int>
  void ReadInteger(const char* name, Int& out) const {
    if (const Json* v = Member(name)) {
      if (!FitsInteger<Int>(*v)) {
        Mismatch(name, *v, sizeof(Int) == 4 ? "a 32-bit whole number" : "a 64-bit whole number");
        return;
      }
      out = v->get<Int>();
    }
  }
  void Read(const char* name, int32_t& out) const { ReadInteger(name, out); }
  void Read(const char* name, int64_t& out) const { ReadInteger(name, out); }

  template <class Int>
  static bool FitsInteger(const Json& v) {
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<Int>::max());
    if (v.is_number_integer()) {
      const int64_t n = v.get<int64_t>();
      return n >= std::numeric_limits<Int>::min() && n <= std::numeric_limits<Int>::max();
    }
    return false;
  }

 private:
  // The member, or nullptr when absent or null (null stands for "none").
  const Json* Member(const char* name) const {
    const auto it = object_.find(name);
    if (it == object_.end() || it->is_null()) return nullptr;
    return &*it;
  }
  void Mismatch(const char* name, const Json& v, const char* expected) const {
    log::Warning("account answer: " + owner_ + "." + name + " is " + v.type_name() + ", expected " + expected +
                 "; kept its initial value");
  }

  const Json& object_;
  std::string owner_;
};

void ReadData(const MemberReader& r, ReqRegister& d) { r.Read("uid", d.uid); }

void ReadData(const MemberReader& r, ReqLogin& d) {
  r.Read("uid", d.uid);
  r.Read("has_black_list", d.has_black_list);
  r.Read("force_version", d.force_version);
  r.Read("force_version_url", d.force_version_url);
  r.Read("has_not_global_draw", d.has_not_global_draw);
}

void ReadData(const MemberReader& r, RespUserInfo& d) {
  r.Read("invitation_code", d.invitation_code);
  r.Read("from_invitation_code", d.from_invitation_code);
  r.Read("invitation_amount", d.invitation_amount);
  r.Read("invitation_reward", d.invitation_reward);
  r.Read("param_images", d.param_images);
  r.Read("param_name", d.param_name);
  r.Read("data_key", d.data_key);
  r.Read("invitation_url", d.invitation_url);
  r.Read("invitation_reawrd_amount", d.invitation_reawrd_amount);
  r.Read("fill_invitation_reawrd_amount", d.fill_invitation_reawrd_amount);
}

template <class T>
bool Read(std::string_view body, ReqContainer<T>& out, std::string* error) {
  out = ReqContainer<T>{};
  const Json json = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    if (error) *error = "not valid JSON";
    return false;
  }
  if (!json.is_object()) {
    if (error) *error = std::string("a JSON ") + json.type_name() + ", expected an object";
    return false;
  }
  const std::string owner = std::string("ReqContainer<") + T::TypeName + ">";
  if (const auto code = json.find("code"); code != json.end() && !code->is_null()) {
    if (!MemberReader::FitsInteger<int32_t>(*code)) {
      if (error) *error = std::string("\"code\" is ") + code->type_name() + ", expected a 32-bit whole number";
      return false;
    }
    out.code = code->get<int32_t>();
  }
  const MemberReader envelope(json, owner);
  envelope.Read("msg", out.msg);
  if (const auto data = json.find("data"); data != json.end() && !data->is_null()) {
    if (data->is_object()) {
      ReadData(MemberReader(*data, T::TypeName), out.data);
    } else {
      log::Warning("account answer: " + owner + ".data is " + data->type_name() +
                   ", expected an object; its members kept their initial values");
    }
  }
  return true;
}

}  // namespace

bool ReadReqContainer(std::string_view body, ReqContainer<ReqRegister>& out, std::string* error) {
  return Read(body, out, error);
}
bool ReadReqContainer(std::string_view body, ReqContainer<ReqLogin>& out, std::string* error) {
  return Read(body, out, error);
}
bool ReadReqContainer(std::string_view body, ReqContainer<RespUserInfo>& out, std::string* error) {
  return Read(body, out, error);
}

}  // namespace dg
