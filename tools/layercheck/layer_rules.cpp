/*
 * Checks that the source folders respect the layer order, by reading include lines as text.
 * ScanTree picks the files and asks a callback for each one's layer, and ScanFile turns their
 * includes into graph edges and reports those that point upward. Check owns the graph and the
 * problem list that the steps share. FindCycles needs the finished graph, so it runs after both
 * trees are scanned, and CheckDocument compares the written order with the one used here.
 */
#include "layer_rules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace dg::layers {
namespace {

namespace fs = std::filesystem;

// The position in Order() is the rank, and a larger one means a higher layer; -1 marks a folder
// outside the order.
int Rank(const std::string& folder) {
  const auto& order = Order();
  auto it = std::find(order.begin(), order.end(), folder);
  return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

// The folder an include names by its first path piece; "" for anything else (a system
// header, a file of the same folder named without one).
std::string IncludedFolder(const std::string& path) {
  const size_t slash = path.find('/');
  if (slash == std::string::npos) return "";
  const std::string first = path.substr(0, slash);
  // Includes that start with this prefix count as the app layer, which has no folder of that name
  // in its include paths.
  if (first == "diamondgrove") return "app";
  return Rank(first) >= 0 ? first : "";
}

// The quoted include of a line ("#include \"core/x.h\"" → core/x.h); "" when none.
std::string QuotedInclude(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return "";
  // Blanks may stand between '#' and the word, so "#  include" is recognised too.
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
  const size_t open = line.find('"', i + 7);
  if (open == std::string::npos) return "";
  const size_t close = line.find('"', open + 1);
  if (close == std::string::npos) return "";
  return line.substr(open + 1, close - open - 1);
}

bool IsSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".cpp" || ext == ".hpp" || ext == ".cc";
}

// Where an include was seen, kept so that a cycle report can point to a file and line for each
// step.
struct Edge {
  std::string file;
  int line = 0;
  std::string include;
};

using Graph = std::map<std::string, std::map<std::string, Edge>>;  // from → to → first include

void ScanFile(const fs::path& file, const std::string& shown, const std::string& folder, Graph& graph,
              std::vector<std::string>& problems) {
  std::ifstream in(file);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string include = QuotedInclude(line);
    const std::string to = IncludedFolder(include);
    // Includes within one layer, and those naming no known layer, add no edge.
    if (to.empty() || to == folder) continue;
    // emplace leaves an existing entry alone, so an edge keeps its first include, while the rank
    // test below still reports every upward include.
    graph[folder].emplace(to, Edge{shown, number, include});
    if (Rank(to) > Rank(folder))
      problems.push_back(shown + ":" + std::to_string(number) + ": " + folder + " includes " + include +
                         ", a higher layer (order: " + OrderLine() + ")");
  }
}

// Scans every source file under root/dir; `folderOf` names the layer of a file by its path
// below dir ("" to skip the file).
void ScanTree(const fs::path& root, const std::string& dir, const std::function<std::string(const fs::path&)>& folderOf,
              Graph& graph, std::vector<std::string>& problems) {
  const fs::path base = root / dir;
  std::error_code ec;
  // A tree that does not exist adds no files and no problem.
  if (!fs::is_directory(base, ec)) return;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(base, ec))
    if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
  // Sorting fixes the order of the report and also which include counts as the first for an edge.
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    const fs::path relative = fs::relative(f, base);
    const std::string folder = folderOf(relative);
    if (folder.empty()) continue;
    ScanFile(f, (fs::path(dir) / relative).generic_string(), folder, graph, problems);
  }
}

// Every cycle of the folder graph, each once, as "a → b → a" with the include of each step.
void FindCycles(const Graph& graph, std::vector<std::string>& problems) {
  // Depth-first search: `stack` is the path from the start to the current folder, `onStack` makes
  // membership quick to test, and `done` holds folders whose edges have all been followed.
  std::set<std::string> done;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::function<void(const std::string&)> visit = [&](const std::string& node) {
    stack.push_back(node);
    onStack.insert(node);
    if (auto it = graph.find(node); it != graph.end())
      for (const auto& [to, edge] : it->second) {
        // A target already on the path closes a cycle, which begins at that target. With a, b, c
        // on the stack and an edge from c to b, the text reads b → c, c → b, and a is left out.
        if (onStack.count(to)) {
          auto start = std::find(stack.begin(), stack.end(), to);
          std::string text = "cycle between folders:";
          for (auto s = start; s != stack.end(); ++s) {
            const std::string& next = (s + 1 == stack.end()) ? to : *(s + 1);
            // Neighbours on the stack were reached through an edge, and the last step is the edge
            // being followed, so at() finds each one.
            const Edge& e = graph.at(*s).at(next);
            text += " " + *s + " → " + next + " (" + e.file + ":" + std::to_string(e.line) + ")";
          }
          problems.push_back(text);
        } else if (!done.count(to)) {
          visit(to);
        }
      }
    stack.pop_back();
    onStack.erase(node);
    // A finished folder is not entered again, which keeps the walk from repeating whole subgraphs.
    done.insert(node);
  };
  for (const auto& [node, edges] : graph)
    if (!done.count(node)) visit(node);
}

void CheckDocument(const fs::path& root, std::vector<std::string>& problems) {
  const fs::path doc = root / "docs" / "ARCHITECTURE.md";
  std::ifstream in(doc);
  if (!in) {
    problems.push_back("docs/ARCHITECTURE.md is missing: it shows the layer order");
    return;
  }
  const std::string prefix = "Layer order: ";
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) {
      std::string written = line.substr(prefix.size());
      // Trailing blanks, carriage returns and backticks go, then one leading backtick, so an order
      // written as inline code compares equal to the plain text.
      while (!written.empty() && (written.back() == ' ' || written.back() == '\r' || written.back() == '`'))
        written.pop_back();
      if (!written.empty() && written.front() == '`') written.erase(0, 1);
      if (written != OrderLine())
        problems.push_back("docs/ARCHITECTURE.md writes the layer order \"" + written + "\", the check \"" +
                           OrderLine() + "\"");
      // Only the first line with the prefix is judged.
      return;
    }
  problems.push_back("docs/ARCHITECTURE.md has no \"" + prefix + "…\" line");
}

}  // namespace

// Used in messages and as the exact text the document must contain, so changing the separator here
// also means changing the document.
std::string OrderLine() {
  std::string line;
  for (const std::string& f : Order()) line += (line.empty() ? "" : " → ") + f;
  return line;
}

std::vector<std::string> Check(const std::string& rootText) {
  const fs::path root(rootText);
  std::vector<std::string> problems;
  Graph graph;
  std::set<std::string> unknown;
  ScanTree(
      root, "src",
      [&](const fs::path& relative) -> std::string {
        auto first = relative.begin();
        if (std::next(first) == relative.end()) return "";  // a file directly in src/
        const std::string folder = first->string();
        // "app" is refused under src because that layer is scanned from its own top-level tree
        // below.
        if (Rank(folder) < 0 || folder == "app") {
          // insert tells whether the name is new, so a folder with many files is reported once.
          if (unknown.insert(folder).second)
            problems.push_back("src/" + folder + " has no place in the layer order (" + OrderLine() + ")");
          return "";
        }
        return folder;
      },
      graph, problems);
  // Every file here belongs to the app layer, whatever its subfolder.
  ScanTree(
      root, "app", [](const fs::path&) { return std::string("app"); }, graph, problems);
  FindCycles(graph, problems);
  CheckDocument(root, problems);
  return problems;
}

}  // namespace dg::layers
