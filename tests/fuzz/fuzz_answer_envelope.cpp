// The game's reading of account-server answers: the envelope {"code", "msg", "data"} and
// the three answer records. Any body is read or refused with a reason; nothing crashes.
// Input: one byte choosing the record (% 3: register, login, user info), then the body.
#include "account/answer_records.h"
#include "fuzz_support.h"

namespace {

template <class T>
void ReadAs(std::string_view body) {
  dg::ReqContainer<T> out;
  std::string error;
  const bool ok = dg::ReadReqContainer(body, out, &error);
  dg::fuzz::Require(ok || !error.empty(), "a refused answer says why");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (dg::fuzz::QuietLog(), true);
  (void)quiet;
  if (size == 0) return 0;
  const std::string_view body = dg::fuzz::Text(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: ReadAs<dg::ReqRegister>(body); break;
    case 1: ReadAs<dg::ReqLogin>(body); break;
    default: ReadAs<dg::RespUserInfo>(body); break;
  }
  return 0;
}
