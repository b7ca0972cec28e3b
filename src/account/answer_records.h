#pragma once
// The account server's answers: the envelope every answer shares, ReqContainer<T>, and the
// three answer records. Member names are the JSON member names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dg {

// Answer of "/api_v2/auth/register".
struct ReqRegister {
  static constexpr const char* TypeName = "ReqRegister";
  std::string uid;
};

// Answer of "/api_v2/auth/login".
struct ReqLogin {
  static constexpr const char* TypeName = "ReqLogin";
  std::string uid;
  bool has_black_list = false;
  std::string force_version;  // the lowest version accepted; empty: none
  std::string force_version_url;
  bool has_not_global_draw = false;  // true switches the cash-out features off
};

// Answer of "/api_v2/h5/userinfo". Kept, not used by any screen.
struct RespUserInfo {
  static constexpr const char* TypeName = "RespUserInfo";
  std::string invitation_code;
  std::string from_invitation_code;
  int32_t invitation_amount = 0;
  int64_t invitation_reward = 0;
  std::string param_images;
  std::string param_name;
  std::string data_key;
  std::string invitation_url;
  std::string invitation_reawrd_amount;
  std::string fill_invitation_reawrd_amount;
};

// The envelope: code 0 is success, anything else a refusal.
template <class T>
struct ReqContainer {
  int32_t code = 0;
  std::optional<std::string> msg;
  T data{};
};

// Reads an answer body into `out` (fresh). Members that are missing or null keep their
// initial values; members of another type than expected keep them too, with a warning
// naming the member. False, with *error saying why, when the body is not a JSON object or
// its "code" is not a 32-bit whole number: the answer cannot be trusted either way.
bool ReadReqContainer(std::string_view body, ReqContainer<ReqRegister>& out, std::string* error);
bool ReadReqContainer(std::string_view body, ReqContainer<ReqLogin>& out, std::string* error);
bool ReadReqContainer(std::string_view body, ReqContainer<RespUserInfo>& out, std::string* error);

}  // namespace dg
