// The stored withdrawal records. Two properties:
//  - any stored text is split and read without harm, and a record that reads is written
//    back in the canonical form and reads again as the same record;
//  - a record the game writes (from values it can hold: years 0–9999, whole seconds,
//    amounts and video counts that are not negative) reads back as the same record.
// Input: a flag byte (0 even: stored text, odd: values), then the text or the values.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_support.h"
#include "services/exchange_record.h"

namespace {

namespace er = dg::exchange_record;

bool Same(const er::Parsed& a, const er::Parsed& b) {
  return a.created == b.created && a.type == b.type && a.amount == b.amount && a.state == b.state &&
         a.videos == b.videos;
}

std::optional<er::Parsed> WriteAndRead(const er::Parsed& p) {
  const std::string stored = er::Join(er::Make(p.created, p.type, p.amount, p.state, p.videos));
  return er::Parse(er::Split(stored));
}

void StoredText(std::string_view text) {
  const dg::ExchangeRecordFields fields = er::Split(text);
  dg::fuzz::Require(er::Join(fields) == text, "splitting and joining gives the text back");
  std::string problem;
  const auto parsed = er::Parse(fields, &problem);
  if (!parsed) {
    dg::fuzz::Require(!problem.empty(), "a refused record says why");
    return;
  }
  const auto again = WriteAndRead(*parsed);
  dg::fuzz::Require(again && Same(*parsed, *again), "a record read and written back reads the same");
}

void Values(FuzzedDataProvider& in) {
  er::Parsed p;
  const int year = in.ConsumeIntegralInRange(0, 9999);
  const int month = in.ConsumeIntegralInRange(1, 12);
  const int day = in.ConsumeIntegralInRange(1, 28);
  p.created = dg::DateTime::FromCivil(year, month, day, in.ConsumeIntegralInRange(0, 23),
                                      in.ConsumeIntegralInRange(0, 59), in.ConsumeIntegralInRange(0, 59));
  // Days 29–31 where the month has them, through the calendar rather than by hand.
  p.created = p.created.AddDays(in.ConsumeIntegralInRange(0, 3));
  if (p.created.Year() > 9999) return;
  p.type = static_cast<dg::ExchangeType>(in.ConsumeIntegralInRange(0, dg::kExchangeTypeCount - 1));
  p.amount = in.ConsumeIntegralInRange(0, std::numeric_limits<int>::max());
  p.state = static_cast<dg::PaypalExchangeState>(in.ConsumeIntegralInRange(0, 3));
  p.videos = in.ConsumeIntegralInRange(0, std::numeric_limits<int>::max());
  const auto back = WriteAndRead(p);
  dg::fuzz::Require(back && Same(p, *back), "a record written and read back is the same record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) {
    StoredText(dg::fuzz::Text(data + 1, size - 1));
  } else {
    FuzzedDataProvider in(data + 1, size - 1);
    Values(in);
  }
  return 0;
}
