/*
 * Checks that the source folders include only what a declared graph lets them. ParseGraph turns
 * the graph's text into folders, aliases and exceptions; Check then scans the sources with Scan,
 * looks for cycles in the includes found, and compares the picture in the architecture document
 * with the one Picture draws. Problems are gathered as text in one shared list instead of stopping
 * at the first, except that an unusable graph ends the check, since the later steps depend on it.
 */
#include "layer_rules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <type_traits>

namespace dg::layers {
namespace {

namespace fs = std::filesystem;

// Strips "\r" too, so files with Windows line ends read the same as others.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string Where(int line) { return std::string(kGraphFile) + ":" + std::to_string(line); }

// Every cycle of a folder graph, each once, as "a → b → a"; `step` words each step.
template <class Edges>
void FindCycles(const std::map<std::string, Edges>& graph, const std::string& heading,
                const std::function<std::string(const std::string&, const std::string&)>& step,
                std::vector<std::string>& problems) {
  // Depth-first search: onStack holds the path being walked, done the folders fully explored,
  // which are not entered again.
  std::set<std::string> done;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::function<void(const std::string&)> visit = [&](const std::string& node) {
    stack.push_back(node);
    onStack.insert(node);
    if (auto it = graph.find(node); it != graph.end())
      for (const auto& edge : it->second) {
        // Serves both graph shapes: a list of folder names, or a map whose keys are the folder
        // names. It returns a reference, so no name is copied.
        const std::string& to = [&]() -> const std::string& {
          if constexpr (std::is_same_v<std::decay_t<decltype(edge)>, std::string>) return edge;
          else return edge.first;
        }();
        // An edge to a folder still on the path closes a cycle, which runs from that folder to the
        // top of the stack. With app, core, ui on the stack and an edge from ui to core, the text
        // gets " core → ui ui → core", leaving app out. A folder that names itself is caught here
        // as well.
        if (onStack.count(to)) {
          auto start = std::find(stack.begin(), stack.end(), to);
          std::string text = heading;
          for (auto s = start; s != stack.end(); ++s) {
            const std::string& next = (s + 1 == stack.end()) ? to : *(s + 1);
            text += " " + *s + " → " + next + step(*s, next);
          }
          problems.push_back(text);
        } else if (!done.count(to)) {
          visit(to);
        }
      }
    stack.pop_back();
    onStack.erase(node);
    done.insert(node);
  };
  for (const auto& entry : graph)
    if (!done.count(entry.first)) visit(entry.first);
}

// Every folder `from` builds on, directly or through others.
std::set<std::string> Below(const Graph& graph, const std::string& from) {
  std::set<std::string> below;
  std::vector<std::string> todo = {from};
  while (!todo.empty()) {
    const std::string node = todo.back();
    todo.pop_back();
    auto it = graph.buildsOn.find(node);
    if (it == graph.buildsOn.end()) continue;
    // A folder is queued only when first inserted, so the walk ends even on a graph with a cycle.
    // `from` itself is in the result only if something below it leads back to it.
    for (const std::string& to : it->second)
      if (below.insert(to).second) todo.push_back(to);
  }
  return below;
}

// The declared folder a path below src/ lies in: the longest one that holds it, "" for none.
std::string DeclaredFolderOf(const Graph& graph, const std::string& path) {
  std::string best;
  for (const auto& entry : graph.buildsOn) {
    const std::string& folder = entry.first;
    // The slash after the name must match as well, so "core" does not claim "corelib/x.h". With
    // both platform and platform/log declared, "platform/log/log.h" goes to platform/log, the
    // longer one.
    if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/' &&
        folder.size() > best.size())
      best = folder;
  }
  return best;
}

// True when some declared folder lies inside `folder`: its pieces then need lines of their own.
bool HasDeclaredPieces(const Graph& graph, const std::string& folder) {
  return std::any_of(graph.buildsOn.begin(), graph.buildsOn.end(), [&](const auto& entry) {
    return entry.first.size() > folder.size() && entry.first.compare(0, folder.size(), folder) == 0 &&
           entry.first[folder.size()] == '/';
  });
}

// The folder an include names ("core/x.h" → core, "platform/log/log.h" → platform/log,
// "diamondgrove/args.h" → app); "" for anything else (a system header, a file of the same
// folder named without one, a tool's header).
std::string IncludedFolder(const Graph& graph, const std::string& include) {
  const size_t slash = include.find('/');
  if (slash == std::string::npos) return "";
  // Aliases are tried first, so an alias wins over a declared folder of the same name.
  if (auto alias = graph.aliases.find(include.substr(0, slash)); alias != graph.aliases.end()) return alias->second;
  return DeclaredFolderOf(graph, include);
}

// The quoted include of a line ("#include \"core/x.h\"" → core/x.h); "" when none.
std::string QuotedInclude(const std::string& line) {
  // Blanks are allowed before and after the "#", so indented includes inside conditionals count
  // too.
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return "";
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

struct Edge {
  std::string file;
  int line = 0;
  std::string include;
};

using IncludeGraph = std::map<std::string, std::map<std::string, Edge>>;  // from → to → first include

// Gathers what the includes show over several Tree calls. It refers to the caller's graph and
// problem list, so both must outlive it, and Check fills it by position, so the order of the
// fields matters.
struct Scan {
  const Graph& graph;
  std::map<std::string, std::set<std::string>> below;  // each folder's Below(), worked out once
  IncludeGraph includes;
  // Filled while files are read; Check compares it with the declared exceptions to find those no
  // include needs.
  std::set<std::pair<std::string, std::string>> exceptionsUsed;
  std::set<std::string> unplaced;
  std::vector<std::string>& problems;

  // Map entries stay in place when others are added, so the returned reference remains valid
  // during later calls.
  const std::set<std::string>& BelowOf(const std::string& folder) {
    auto it = below.find(folder);
    if (it == below.end()) it = below.emplace(folder, Below(graph, folder)).first;
    return it->second;
  }

  // `shown` is the path from the root with forward slashes. It appears in messages and must match
  // the file name written in an "except" line.
  void File(const fs::path& file, const std::string& shown, const std::string& folder) {
    std::ifstream in(file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      const std::string include = QuotedInclude(line);
      const std::string to = IncludedFolder(graph, include);
      if (to.empty() || to == folder) continue;
      // Tested before the include is recorded, so an excepted include neither breaks the layer
      // rule nor adds an edge to the cycle search.
      if (graph.exceptions.count({shown, include})) {
        exceptionsUsed.insert({shown, include});
        continue;
      }
      // emplace keeps the first include found for a pair of folders; that is the place a cycle
      // message points to.
      includes[folder].emplace(to, Edge{shown, number, include});
      // Indirect dependencies are allowed: if app builds on ui and ui on core, app may include
      // core without naming it.
      if (!BelowOf(folder).count(to))
        problems.push_back(shown + ":" + std::to_string(number) + ": " + folder + " includes " + include + ", which " +
                           folder + " does not build on (" + kGraphFile + ")");
    }
  }

  // Every source file under root/dir; `folderOf` names the folder of a file by its path
  // below dir ("" to skip the file).
  void Tree(const fs::path& root, const std::string& dir, const std::function<std::string(const fs::path&)>& folderOf) {
    const fs::path base = root / dir;
    std::error_code ec;
    if (!fs::is_directory(base, ec)) return;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(base, ec))
      if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting keeps the order of the messages, and which
    // include counts as first, the same between runs.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      const fs::path relative = fs::relative(f, base);
      const std::string folder = folderOf(relative);
      if (folder.empty()) continue;
      File(f, (fs::path(dir) / relative).generic_string(), folder);
    }
  }

  // The declared folder of a file below src/; "" (reported once) when its folder has no line.
  std::string FolderOfSource(const fs::path& relative) {
    auto piece = relative.begin();
    if (std::next(piece) == relative.end()) return "";  // a file directly in src/
    // The folder that needs a line: the first piece, and the next one down for as long as
    // the folder so far has pieces with lines of their own (src/platform/drivers/store).
    std::string needed = piece->string();
    // For platform/drivers/store/x.h with only platform/drivers/store declared, `needed` grows
    // from platform to platform/drivers to platform/drivers/store, then stops as nothing declared
    // lies deeper. The second condition keeps the file name itself from being added.
    for (auto next = std::next(piece); HasDeclaredPieces(graph, needed) && std::next(next) != relative.end(); ++next)
      needed += "/" + next->string();
    // The name app belongs to the separate app/ tree, so a src/app folder is refused even though
    // app may have a line.
    if (!graph.buildsOn.count(needed) || needed == "app") {
      if (unplaced.insert(needed).second)
        problems.push_back("src/" + needed + " has no line in " + kGraphFile + ": say what it builds on");
      return "";
    }
    return needed;
  }
};

void CheckDocument(const fs::path& root, const Graph& graph, std::vector<std::string>& problems) {
  const fs::path doc = root / "docs" / "ARCHITECTURE.md";
  std::ifstream in(doc);
  if (!in) {
    problems.push_back("docs/ARCHITECTURE.md is missing: it shows the layer graph");
    return;
  }
  std::string line;
  // The empty body is intended: the loop stops on the marker line, or with the stream failed when
  // there is none.
  while (std::getline(in, line) && Trimmed(line) != kPictureMarker) {}
  if (!in) {
    problems.push_back(std::string("docs/ARCHITECTURE.md has no line \"") + kPictureMarker +
                       "\" above the picture of the layers");
    return;
  }
  std::string drawn;
  bool inBlock = false, closed = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first fence opens the block and the next closes it. Only the start of the line is
    // compared, so a language name may follow the backticks.
    if (line.rfind("```", 0) == 0) {
      if (inBlock) {
        closed = true;
        break;
      }
      inBlock = true;
      continue;
    }
    if (!inBlock) {
      // Blank lines may stand between marker and fence. Other text ends the search, so a later,
      // unrelated block is not taken for the picture.
      if (Trimmed(line).empty()) continue;
      break;
    }
    drawn += line + "\n";
  }
  if (!closed) {
    problems.push_back("docs/ARCHITECTURE.md has no fenced block below the layer graph's marker line");
    return;
  }
  // Compared exactly, spacing included; only the "\r" of Windows line ends was dropped above.
  if (drawn != Picture(graph))
    problems.push_back(std::string("docs/ARCHITECTURE.md shows another layer graph than ") + kGraphFile +
                       " declares: put the output of `layercheck --picture` below its marker line");
}

}  // namespace

std::optional<Graph> ParseGraph(const std::string& text, std::vector<std::string>& problems) {
  Graph graph;
  // Success means that this call added no problem, so entries already in the caller's list do not
  // make it fail.
  const size_t before = problems.size();
  std::map<std::string, int> lineOf;
  std::vector<std::pair<int, std::string>> namedFolders;  // every folder a line names, checked at the end
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    // A "#" starts a comment; without one, find gives npos and substr keeps the whole line.
    const std::string line = Trimmed(raw.substr(0, raw.find('#')));
    if (line.empty()) continue;
    const size_t colon = line.find(':');
    const std::vector<std::string> head = Words(line.substr(0, colon == std::string::npos ? 0 : colon));
    const std::vector<std::string> tail =
        colon == std::string::npos ? std::vector<std::string>{} : Words(line.substr(colon + 1));
    if (colon == std::string::npos || head.empty() || head.size() > 2) {
      problems.push_back(Where(number) + ": \"" + line +
                         "\" is none of \"FOLDER: FOLDER…\", \"alias PREFIX: FOLDER\", "
                         "\"except FILE: INCLUDE\"");
      continue;
    }
    if (head.size() == 2 && (head[0] == "alias" || head[0] == "except")) {
      if (tail.size() != 1) {
        problems.push_back(Where(number) + ": " + head[0] + " " + head[1] + " names one " +
                           (head[0] == "alias" ? "folder" : "include") + " after the colon");
        continue;
      }
      if (head[0] == "alias") {
        graph.aliases[head[1]] = tail[0];
        namedFolders.emplace_back(number, tail[0]);
      } else {
        // The line number is kept so that Check can point at an exception that is no longer used.
        graph.exceptions[{head[1], tail[0]}] = number;
      }
      continue;
    }
    if (head.size() != 1) {
      problems.push_back(Where(number) + ": \"" + head[0] + " " + head[1] +
                         "\" is no folder (one word before the colon)");
      continue;
    }
    const std::string& folder = head[0];
    // The first line for a folder stands; a repeated one is reported and its contents ignored.
    if (auto [it, fresh] = lineOf.emplace(folder, number); !fresh) {
      problems.push_back(Where(number) + ": " + folder + " has a line already (line " + std::to_string(it->second) +
                         ")");
      continue;
    }
    graph.written[folder] = tail;
    graph.buildsOn[folder] = tail;
  }
  // "X/*": every folder with a line inside X.
  for (auto& [folder, on] : graph.buildsOn) {
    std::vector<std::string> expanded;
    for (const std::string& to : on) {
      if (to.size() > 2 && to.compare(to.size() - 2, 2, "/*") == 0) {
        const std::string inside = to.substr(0, to.size() - 1);
        for (const auto& entry : graph.written)
          if (entry.first.rfind(inside, 0) == 0) expanded.push_back(entry.first);
        if (expanded.empty()) problems.push_back(Where(lineOf.at(folder)) + ": " + to + " names no folder with a line");
      } else {
        expanded.push_back(to);
        namedFolders.emplace_back(lineOf.at(folder), to);
      }
    }
    on = expanded;
  }
  // Done after all lines are read, so a folder may be named above its own line. Alias targets are
  // checked here too.
  for (const auto& [line, folder] : namedFolders)
    if (!graph.buildsOn.count(folder))
      problems.push_back(Where(line) + ": " + folder + " is named but has no line of its own");
  FindCycles(
      graph.buildsOn, std::string(kGraphFile) + " declares a cycle:",
      [](const std::string&, const std::string&) { return std::string(); }, problems);
  if (problems.size() != before) return std::nullopt;
  return graph;
}

// Needs a graph as ParseGraph returns it: a cycle would make levelOf recurse without end, and a
// named folder without a line would make at() throw.
std::string Picture(const Graph& graph) {
  // A folder's level: 0 when it builds on nothing, else one above the highest it builds on.
  std::map<std::string, int> level;
  // Levels are remembered once worked out. If core builds on nothing, ui on core, and app on both,
  // they get 0, 1 and 2.
  std::function<int(const std::string&)> levelOf = [&](const std::string& folder) {
    if (auto it = level.find(folder); it != level.end()) return it->second;
    int l = 0;
    for (const std::string& to : graph.buildsOn.at(folder)) l = std::max(l, levelOf(to) + 1);
    return level[folder] = l;
  };
  size_t width = 0;
  int top = 0;
  for (const auto& entry : graph.buildsOn) {
    top = std::max(top, levelOf(entry.first));
    width = std::max(width, entry.first.size());
  }
  std::string picture;
  // The highest level is drawn first, so a folder stands above what it builds on, with a blank
  // line between levels.
  for (int l = top; l >= 0; --l) {
    std::string rows;
    for (const auto& [folder, written] : graph.written) {
      if (level.at(folder) != l) continue;
      // Sorts a copy, so the order in which a line lists its folders does not change the picture.
      std::vector<std::string> sorted = written;
      std::sort(sorted.begin(), sorted.end());
      // Pads names so the arrows line up two spaces after the longest: with a longest name of 12
      // characters, core gets 10 spaces.
      std::string row = folder + std::string(width - folder.size() + 2, ' ');
      row += sorted.empty() ? "·" : "→";
      for (const std::string& to : sorted) row += " " + to;
      rows += row + "\n";
    }
    if (!picture.empty()) picture += "\n";
    picture += rows;
  }
  return picture;
}

std::optional<Graph> ReadGraph(const std::string& rootText, std::vector<std::string>& problems) {
  std::ifstream in(fs::path(rootText) / kGraphFile);
  if (!in) {
    problems.push_back(std::string(kGraphFile) + " is missing: it declares what each folder builds on");
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return ParseGraph(text.str(), problems);
}

std::vector<std::string> Check(const std::string& rootText) {
  const fs::path root(rootText);
  std::vector<std::string> problems;
  const std::optional<Graph> graph = ReadGraph(rootText, problems);
  if (!graph) return problems;
  // The scan writes into the same `problems` list, so its messages follow any added earlier.
  Scan scan{*graph, {}, {}, {}, {}, problems};
  scan.Tree(root, "src", [&](const fs::path& relative) { return scan.FolderOfSource(relative); });
  // Everything under app/ counts as the one folder app, however deep it lies.
  scan.Tree(root, "app", [](const fs::path&) { return std::string("app"); });
  // The declared graph has no cycle, so one found here contains at least one include already
  // reported as not allowed; this message shows the whole loop, with a file and line for each
  // step.
  FindCycles(
      scan.includes, "cycle between folders:",
      [&](const std::string& from, const std::string& to) {
        const Edge& e = scan.includes.at(from).at(to);
        return " (" + e.file + ":" + std::to_string(e.line) + ")";
      },
      problems);
  // Has to come after both trees are scanned; before that, an exception used only in app/ would
  // look unused.
  for (const auto& [exception, line] : graph->exceptions)
    if (!scan.exceptionsUsed.count(exception))
      problems.push_back(Where(line) + ": no include needs the exception for " + exception.first + " including " +
                         exception.second + " any more: remove it");
  CheckDocument(root, *graph, problems);
  return problems;
}

}  // namespace dg::layers
