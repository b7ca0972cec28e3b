// The game's reading of account-server answers: the envelope {"code", "msg", "data"} and
// the three answer records. Any body is read or refused with a reason; nothing crashes.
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
  const std::string_view body = dg::fuzz::Text(data, size);
  ReadAs<dg::ReqRegister>(body);
  ReadAs<dg::ReqLogin>(body);
  ReadAs<dg::RespUserInfo>(body);
  return 0;
}
