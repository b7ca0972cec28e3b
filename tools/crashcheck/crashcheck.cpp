// The kill campaign's judge (scripts/crashloop): after each run of the game it opens the
// save as the next start would and says whether it holds what the run's commit lines
// acknowledged, by the game's rules (save_ledger.h).
//
//   crashcheck seed DATA STATE          a save to play from: 1250 dollars, 2600 diamonds
//   crashcheck verify DATA LOG STATE    judge DATA after the run that wrote LOG; STATE holds
//                                       the save as it was before the run, and afterwards
//                                       the save as found
//   crashcheck play LOG LINE MICROS [--mark TEXT] -- PROGRAM ARGS…
//                                       runs PROGRAM with its output into LOG and kills it
//                                       with SIGKILL MICROS microseconds after its output
//                                       held LINE commit lines, or LINE lines holding TEXT
//                                       (LINE 0: MICROS after its start); prints "killed",
//                                       "ended" (its script passed), "stopped" (at a line)
//                                       or "crashed (…)"
//
// Exit 0 when the save is sound (or the program was played), 1 with a line per fault, 2
// when it cannot be asked.
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/drivers/store/key_value_store.h"
#include "kill_run.h"
#include "save_ledger.h"
#include "services/stored_keys.h"

namespace {

using dg::save_ledger::Snapshot;

bool ReadFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream out;
  out << in.rdbuf();
  *text = out.str();
  return true;
}

bool WriteState(const std::string& path, const Snapshot& state) {
  std::string text;
  try {
    text = nlohmann::json(state).dump(1);
  } catch (const nlohmann::json::exception&) {
    return false;  // a stored text that is not UTF-8: the next check could not read it back
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text << "\n";
  return static_cast<bool>(out);
}

bool ReadState(const std::string& path, Snapshot* state) {
  std::string text;
  if (!ReadFile(path, &text)) return false;
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!it->is_string()) return false;
    (*state)[it.key()] = it->get<std::string>();
  }
  return true;
}

std::unique_ptr<dg::KeyValueStore> Open(const std::string& data, std::vector<std::string>* problems) {
  std::string problem;
  auto store = dg::KeyValueStore::Open(data, &problem);
  if (!problem.empty()) problems->push_back("the start tells the player: " + problem);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(data, ec))
    if (entry.path().filename().string().find(".damaged-") != std::string::npos)
      problems->push_back("the save was set aside as damaged: " + entry.path().string());
  return store;
}

int Seed(const std::string& data, const std::string& statePath) {
  std::vector<std::string> problems;
  auto store = Open(data, &problems);
  store->Batch([](dg::KeyValueStore& s) {
    s.SetFloat(dg::stored_key::kPaypal, 1250.0f);
    s.SetInt(dg::stored_key::kDiamond, 2600);
  });
  if (!problems.empty() || !store->healthy() || !WriteState(statePath, dg::save_ledger::Read(*store))) {
    std::cerr << "crashcheck: cannot seed a save in " << data << "\n";
    return 2;
  }
  return 0;
}

int Verify(const std::string& data, const std::string& logPath, const std::string& statePath) {
  Snapshot previous;
  std::string logText;
  if (!ReadState(statePath, &previous) || !ReadFile(logPath, &logText)) {
    std::cerr << "crashcheck: cannot read " << statePath << " or " << logPath << "\n";
    return 2;
  }
  std::vector<std::string> problems;
  auto store = Open(data, &problems);
  const Snapshot stored = dg::save_ledger::Read(*store);
  dg::save_ledger::Verdict verdict = dg::save_ledger::Verify(previous, logText, stored);
  problems.insert(problems.end(), verdict.problems.begin(), verdict.problems.end());
  if (!WriteState(statePath, stored)) problems.push_back("the save cannot be written to " + statePath);
  if (!problems.empty()) {
    for (const std::string& p : problems) std::cout << "crashcheck: FAULT in " << data << ": " << p << "\n";
    return 1;
  }
  auto value = [&](const char* key) {
    auto it = stored.find(key);
    return it == stored.end() ? std::string("-") : it->second.substr(2);
  };
  std::cout << "crashcheck: ok: " << verdict.acknowledged << " acknowledged commits"
            << (!verdict.interrupted       ? ""
                : verdict.openCommitLanded ? ", the interrupted one kept"
                                           : ", the interrupted one not kept")
            << "; dollars " << value("paypal") << ", diamonds " << value("diamond") << ", orders "
            << value("ExchangeRecord")
            << (dg::save_ledger::OwesRewards(stored) ? "; rewards owed to the next start" : "") << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  dg::log::SetConsoleLevel(dg::LogLevel::Error);
  // The commit lines name these by a digest; the save is read the same way.
  for (const char* key : dg::stored_key::kPlayersOwn) dg::KeyValueStore::KeepValueOutOfLog(key);
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "seed" && argc == 4) return Seed(argv[2], argv[3]);
  if (command == "verify" && argc == 5) return Verify(argv[2], argv[3], argv[4]);
  if (command == "play" && argc > 6) {
    std::string mark = dg::kill_run::kCommitMark;
    int program = 5;
    if (std::string(argv[program]) == "--mark" && argc > 8) {
      mark = argv[program + 1];
      program += 2;
    }
    if (std::string(argv[program]) == "--" && argc > program + 1) {
      dg::kill_run::Outcome run = dg::kill_run::Play(argv[2], std::strtol(argv[3], nullptr, 10),
                                                     std::strtol(argv[4], nullptr, 10), argv + program + 1, mark);
      std::cout << run.text << "\n";
      return run.end == dg::kill_run::End::CannotRun ? 2 : 0;
    }
  }
  std::cerr << "usage: crashcheck seed DATA STATE | verify DATA LOG STATE | play LOG LINE MICROS [--mark TEXT] -- "
               "PROGRAM ARGS...\n";
  return 2;
}
