// The headless driver's script language: any text is read or refused with "NAME:LINE";
// every action read points at a line of the text and quotes it.
#include "diamondgrove/script.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = dg::fuzz::Text(data, size);
  dg::Script script;
  std::string error;
  if (!dg::ParseScript(text, "fuzz.dgs", script, &error)) {
    dg::fuzz::Require(error.rfind("fuzz.dgs:", 0) == 0, "a refusal names the script and the line");
  } else {
    int lines = 1;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    for (const dg::ScriptAction& action : script.actions) {
      dg::fuzz::Require(action.line >= 1 && action.line <= lines, "an action names a line of the script");
      dg::fuzz::Require(text.find(action.source) != std::string_view::npos, "an action quotes its line");
    }
  }
  std::vector<std::string> words;
  if (!dg::SplitScriptLine(text, words, &error)) dg::fuzz::Require(!error.empty(), "a broken line says why");
  double seconds = 0;
  if (dg::ParseDuration(text, seconds)) dg::fuzz::Require(seconds >= 0, "a duration is not negative");
  return 0;
}
