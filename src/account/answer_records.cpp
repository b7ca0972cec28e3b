/*
 * Turns the body of an account server answer into a typed container, one envelope reader serving
 * three record types. The body is parsed without exceptions, its envelope is checked, and the
 * "data" object then goes to the ReadData overload for the record. A broken envelope fails the
 * read, while a "data" of another type only logs a warning. The output is reset first, so nothing
 * from an earlier answer survives.
 */
#include "account/answer_records.h"

#include <nlohmann/json.hpp>

#include "platform/engine/json_record.h"
#include "platform/log/log.h"

namespace dg {
namespace {

using Json = nlohmann::json;

constexpr char kTopic[] = "account answer";

// The ReadData overloads must stay above the Read template: they sit in an unnamed namespace,
// where argument-dependent lookup at instantiation would not find them.
void ReadData(const JsonRecord& r, ReqRegister& d) { r.Read("uid", d.uid); }

void ReadData(const JsonRecord& r, ReqLogin& d) {
  r.Read("uid", d.uid);
  r.Read("has_black_list", d.has_black_list);
  r.Read("force_version", d.force_version);
  r.Read("force_version_url", d.force_version_url);
  r.Read("has_not_global_draw", d.has_not_global_draw);
}

void ReadData(const JsonRecord& r, RespUserInfo& d) {
  r.Read("invitation_code", d.invitation_code);
  r.Read("from_invitation_code", d.from_invitation_code);
  r.Read("invitation_amount", d.invitation_amount);
  r.Read("invitation_reward", d.invitation_reward);
  r.Read("param_images", d.param_images);
  r.Read("param_name", d.param_name);
  r.Read("data_key", d.data_key);
  r.Read("invitation_url", d.invitation_url);
  // "reawrd" is the spelling of the JSON key itself.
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
  // A missing or null code leaves 0, so the body {} reads as code 0 with initial data.
  if (const auto code = json.find("code"); code != json.end() && !code->is_null()) {
    // Checked before get, which would narrow a number such as 3000000000 silently and throw on a
    // string.
    if (!JsonRecord::FitsInt32(*code)) {
      if (error) *error = std::string("\"code\" is ") + code->type_name() + ", expected a 32-bit whole number";
      return false;
    }
    out.code = code->get<int32_t>();
  }
  const JsonRecord envelope(json, owner, kTopic);
  envelope.Read("msg", out.msg);
  // The result is true whatever "data" holds, so a caller still gets code and msg from an answer
  // without a usable record.
  if (const auto data = json.find("data"); data != json.end() && !data->is_null()) {
    if (data->is_object()) {
      ReadData(JsonRecord(*data, T::TypeName, kTopic), out.data);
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
