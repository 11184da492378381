// Checks a built tree against its include rules, judging what the compiler read rather than
// what the sources seem to say:
//   kp-check-includes --root DIR --build DIR --targets FILE [--ninja PROGRAM] RULES [RULES...]
// It fails, naming each offending file, when a rule of the first RULES file is broken; the
// other files only count for which folders are under a rule.
//
// What was read: every file the build compiles (compile_commands.json), with the files the
// compiler reported reading for it: ninja's record of dependencies (`ninja -t deps`) in a Ninja
// build, the compiler's .d file beside the object otherwise. Each path is taken as the
// compiler opened it and then followed through symbolic links, so a header reached by a link
// is judged as the file it is, and a file of the build folder that is a copy of a file of the
// tree (configure_file, a copy step) as that file. Files outside the tree (system and package
// headers) and other files the build generated are not judged. A unity batch is judged as the
// sources it includes, which must stand under one rule (IncludeRules.cmake batches them so); a
// file the build generated and compiled (a precompiled header) by the rule of its target.
// Every compiled source of the tree must be under a rule.
//
// Every header is judged by its own folder's rule too, wherever it is included from: one read
// only by compiled files under other rules is run through the preprocessor alone (with the
// flags of a file that read it) and what it reads judged by its rule.
//
// What is linked: the targets file (IncludeRules.cmake) lists each target's sources and link
// libraries; the generated build says what each target really compiles and links: the link
// statements of build.ninja, or each target's link.txt in a Makefile build. An object on them
// counts as a source of the target (a source given inside a generator expression, or through a
// link, as the file it is), and a file of another target on them (through link options, an
// IMPORTED target, ...) as a library it links. A static library's undefined symbols (nm) may be
// defined only by libraries of the tree it may read, or outside the tree: a call through an
// `extern` declaration links it as surely as a header would. A target may link a library of the tree only when one of its rule folders may read
// a source of that library (a library may span several folders: the app's is one library, and
// its program may link it for the shell alone); libraries with no source of their own are
// looked through, and so are ALIAS targets and generator expressions (a name inside one counts
// as linked, whatever the expression gives).
//
// What a target compiles: its home is the rule of the folder whose list declares it (or, for a
// list under no rule, of its first source), and each source it compiles lies in the same top
// folder as its home (platform, src, tests, ...) or is one its home may read: an app source in a
// platform library's list is a break, although the source keeps its own rule.
//
// A rules file holds one rule a line ('#' starts a comment); every path is one below the root:
//   FOLDER : ALLOWED ...   a compiled file below FOLDER may read only files that are an ALLOWED
//                          entry or lie below one. FOLDER/* stands for each folder directly
//                          below FOLDER, and an ALLOWED entry "*" for that folder itself. A file
//                          is held to the rule of the deepest FOLDER holding it; a later rule
//                          for a folder replaces an earlier one.
//   acyclic FOLDER         the folders directly below FOLDER read each other in no cycle (an
//                          arrow a -> b is a compiled file below FOLDER/a reading a file below
//                          FOLDER/b).
#include <nlohmann/json.hpp>

#include "UnityBatch.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Rule {
  std::vector<std::string> allowed;
  bool judged = false;
};

struct Unit {
  std::string object;                // as the build names it
  std::string directory;             // where the compiler ran
  std::string file;                  // the compiled file, as the command names it
  std::string command;
  std::vector<std::string> sources;  // the compiled sources, below the root
  std::string generated;             // or the file the build generated, below the build folder
  std::vector<std::string> reads;    // as recorded, in order
};

struct Target {
  std::string dir;                   // the folder declaring it, below the root ("" outside it)
  std::string bindir;                // its build folder
  std::string listedFirst;           // its first source as listed, below the root, links kept
  std::vector<std::string> sources;  // compiled sources below the root
  std::vector<std::string> links;
  std::vector<std::string> linkedFiles;  // the targets whose files its link statement names
  std::string file;                  // the file it makes, absolute ("" for none)
};

std::string root;
std::string build;
std::map<std::string, Rule> rules;
std::vector<std::string> acyclicRoots;
std::vector<std::string> problems;
std::map<std::string, Target> targets;
std::map<std::string, std::string> aliases;  // ALIAS name -> the target it stands for
std::map<std::string, std::map<std::string, std::set<std::string>>> arrows;  // top -> a -> {b}

[[noreturn]] void die(const std::string& message) {
  std::cerr << "kp-check-includes: " << message << "\n";
  std::exit(2);
}

bool isBelow(const std::string& path, const std::string& prefix) {
  return path == prefix || (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
                            path[prefix.size()] == '/');
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

void readRules(const std::string& file, bool judged) {
  std::ifstream in(file);
  if (!in) die("cannot read " + file);
  auto require = [&](const std::string& path) {
    if (!fs::exists(root + "/" + path)) die(file + ": no " + path + " below " + root);
  };
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    auto w = words(line);
    if (w.empty()) continue;
    if (w[0] == "acyclic" && w.size() == 2) {
      require(w[1]);
      if (judged) acyclicRoots.push_back(w[1]);
      continue;
    }
    auto colon = line.find(':');
    if (colon == std::string::npos) die(file + ": not a rule: " + line);
    auto head = words(line.substr(0, colon));
    auto allowed = words(line.substr(colon + 1));
    if (head.size() != 1) die(file + ": not a rule: " + line);
    for (const auto& a : allowed)
      if (a != "*") require(a);
    std::vector<std::string> folders;
    const std::string& folder = head[0];
    if (folder.size() > 2 && folder.compare(folder.size() - 2, 2, "/*") == 0) {
      std::string parent = folder.substr(0, folder.size() - 2);
      require(parent);
      for (const auto& entry : fs::directory_iterator(root + "/" + parent))
        if (entry.is_directory()) folders.push_back(parent + "/" + entry.path().filename().string());
    } else {
      require(folder);
      folders.push_back(folder);
    }
    for (const auto& f : folders) {
      Rule rule{{}, judged};
      for (const auto& a : allowed) rule.allowed.push_back(a == "*" ? f : a);
      rules[f] = rule;
    }
  }
}

// The rule folder holding a path below the root: the deepest one, or "" for none.
std::string ruleFolder(const std::string& path) {
  for (std::string p = path; !p.empty();) {
    if (rules.count(p)) return p;
    auto slash = p.rfind('/');
    if (slash == std::string::npos) break;
    p.resize(slash);
  }
  return "";
}

bool mayRead(const std::string& folder, const std::string& path) {
  for (const auto& a : rules[folder].allowed)
    if (isBelow(path, a)) return true;
  return false;
}

std::string slurp(const std::string& file);

// The file of the tree (outside every build folder) with the same bytes as `real`, a file of the
// build folder: "" when there is none.
std::string copyOf(const std::string& real) {
  static std::map<uintmax_t, std::vector<std::string>> bySize;
  static bool indexed = false;
  if (!indexed) {
    indexed = true;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      const fs::path& p = it->path();
      if (it->is_directory(ec)) {
        if (p.filename().string().front() == '.' || p.string() == build || fs::exists(p / "CMakeCache.txt"))
          it.disable_recursion_pending();
        continue;
      }
      if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
      if (auto size = it->file_size(ec); !ec && size > 0) bySize[size].push_back(p.string());
    }
  }
  std::error_code ec;
  auto size = fs::file_size(real, ec);
  if (ec || !bySize.count(size)) return "";
  const std::string bytes = slurp(real);
  for (const auto& candidate : bySize[size])
    if (slurp(candidate) == bytes) return candidate.substr(root.size() + 1);
  return "";
}

// A path as the compiler recorded it (relative to where it ran), followed through links and from
// a copy in the build folder to its original: the path below the root, or "" for a file outside
// the tree or made by the build.
std::string inTree(const std::string& recorded, const std::string& directory) {
  static std::unordered_map<std::string, std::string> known;
  fs::path p(recorded);
  if (p.is_relative()) p = fs::path(directory) / p;
  std::string key = p.lexically_normal().string();
  if (auto it = known.find(key); it != known.end()) return it->second;
  std::error_code ec;
  std::string real = fs::canonical(p, ec).string();
  std::string result;
  if (!ec && !isBelow(real, build) && isBelow(real, root) && real != root) result = real.substr(root.size() + 1);
  else if (!ec && isBelow(real, build) && fs::is_regular_file(real)) result = copyOf(real);
  known[key] = result;
  return result;
}

// The object a compile command writes, as the build names it (its -o argument).
std::string objectOf(const std::string& command) {
  auto w = words(command);
  for (size_t i = 0; i + 1 < w.size(); ++i)
    if (w[i] == "-o") return w[i + 1];
  return "";
}

std::string slurp(const std::string& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The paths of a make-style dependency file, past the target's name.
std::vector<std::string> dependencies(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  bool sawTarget = false;
  auto flush = [&] {
    if (current.empty()) return;
    if (!sawTarget && current.back() == ':') sawTarget = true;
    else if (sawTarget && current != ":") out.push_back(current);
    current.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == ' ')) {
      if (text[i + 1] == ' ') current += ' ';
      else flush();
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      flush();
    } else {
      current += c;
    }
  }
  flush();
  return out;
}

std::vector<std::string> depfileReads(const std::string& file) { return dependencies(slurp(file)); }

// What a command prints, and whether it ended well.
bool run(const std::string& command, std::string& output) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return false;
  char buffer[8192];
  output.clear();
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  return ::pclose(pipe) == 0;
}

// The target whose object a path names (".../CMakeFiles/NAME.dir/..."), or "".
std::string targetOfObject(const std::string& object) {
  auto at = object.rfind("CMakeFiles/");
  if (at == std::string::npos) return "";
  at += 11;
  auto end = object.find(".dir/", at);
  return end == std::string::npos ? "" : object.substr(at, end - at);
}

// Ninja's record of what each object read, by object.
std::map<std::string, std::vector<std::string>> ninjaReads(const std::string& ninja) {
  std::string command = "'" + ninja + "' -C '" + build + "' -t deps";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) die("cannot run " + command);
  std::map<std::string, std::vector<std::string>> out;
  std::vector<std::string>* current = nullptr;
  char buffer[8192];
  std::string line;
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    line += buffer;
    if (line.back() != '\n') continue;
    line.pop_back();
    if (line.empty()) {
      current = nullptr;
    } else if (line[0] == ' ' || line[0] == '\t') {
      if (current) current->push_back(line.substr(line.find_first_not_of(" \t")));
    } else if (auto colon = line.find(": #deps"); colon != std::string::npos) {
      current = &out[line.substr(0, colon)];
    }
    line.clear();
  }
  if (::pclose(pipe) != 0) die("failed: " + command);
  return out;
}

bool isUnityBatch(const std::string& file) {
  return isBelow(file, build) && file.find("/Unity/unity_") != std::string::npos;
}

std::vector<Unit> readUnits(const std::string& ninja) {
  std::ifstream in(build + "/compile_commands.json");
  if (!in) die("no compile_commands.json in " + build + " (configure with CMAKE_EXPORT_COMPILE_COMMANDS)");
  nlohmann::json commands = nlohmann::json::parse(in);
  bool isNinja = fs::exists(build + "/build.ninja");
  std::map<std::string, std::vector<std::string>> recorded;
  if (isNinja) recorded = ninjaReads(ninja);
  std::vector<Unit> units;
  std::vector<std::string> unbuilt;
  for (const auto& c : commands) {
    Unit u;
    u.directory = c.at("directory").get<std::string>();
    std::string file = c.at("file").get<std::string>();
    std::string command = c.contains("command") ? c.at("command").get<std::string>() : "";
    u.object = objectOf(command);
    u.file = file;
    u.command = command;
    if (isUnityBatch(file)) {
      for (const auto& s : unityBatchSources(file))
        if (auto rel = inTree(s, u.directory); !rel.empty()) u.sources.push_back(rel);
      if (u.sources.empty()) continue;
    } else if (auto rel = inTree(file, u.directory); !rel.empty()) {
      u.sources.push_back(rel);
    } else {
      fs::path p(file);
      if (p.is_relative()) p = fs::path(u.directory) / p;
      p = p.lexically_normal();
      if (!isBelow(p.string(), build)) continue;
      u.generated = p.lexically_relative(build).string();
    }
    if (isNinja) {
      std::string key = fs::path(u.object).lexically_normal().string();
      if (fs::path(u.object).is_absolute())
        key = fs::path(u.object).lexically_relative(build).lexically_normal().string();
      auto it = recorded.find(key);
      if (it == recorded.end()) {
        unbuilt.push_back(u.object);
        continue;
      }
      u.reads = it->second;
    } else {
      std::string depfile = (fs::path(u.directory) / (u.object + ".d")).string();
      if (!fs::exists(depfile)) {
        unbuilt.push_back(u.object);
        continue;
      }
      u.reads = depfileReads(depfile);
    }
    units.push_back(std::move(u));
  }
  if (!unbuilt.empty())
    die("no record of what " + std::to_string(unbuilt.size()) + " objects read (first " + unbuilt.front() +
        "): build everything before the check");
  return units;
}

std::string join(const std::vector<std::string>& items, const std::string& sep = " ") {
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "" : sep) + i;
  return out;
}

// The child of `top` that a path lies below, or "".
std::string childOf(const std::string& path, const std::string& top) {
  if (!isBelow(path, top) || path == top) return "";
  std::string rest = path.substr(top.size() + 1);
  auto slash = rest.find('/');
  return slash == std::string::npos ? "" : rest.substr(0, slash);
}

std::string topFolder(const std::string& path) { return path.substr(0, path.find('/')); }

// A path below the root as written, lexically (links kept), or "".
std::string listed(const std::string& path) {
  std::string p = fs::path(path).lexically_normal().string();
  return isBelow(p, root) && p != root ? p.substr(root.size() + 1) : "";
}

// The rule a target stands under: that of the folder declaring it, else that of its first
// source where it is listed.
std::string homeOf(const Target& target) {
  std::string home = target.dir.empty() ? "" : ruleFolder(target.dir);
  if (home.empty() && !target.listedFirst.empty()) home = ruleFolder(target.listedFirst);
  if (home.empty() && !target.sources.empty()) home = ruleFolder(target.sources.front());
  return home;
}

// `reader` reads `path` (recorded as `read`); `said` names it in a report ("FILE:").
void judgeRead(const std::string& folder, const std::string& reader, const std::string& said, const std::string& read,
               const std::string& path) {
  if (!mayRead(folder, path)) {
    std::string as = read == path ? path : read + ", that is " + path;
    problems.push_back(said + " reads " + as + " (" + folder + " may read: " + join(rules[folder].allowed) + ")");
  }
  for (const auto& top : acyclicRoots) {
    std::string from = childOf(reader, top), to = childOf(path, top);
    if (!from.empty() && !to.empty() && from != to) arrows[top][from].insert(to);
  }
}

void judgeUnits(const std::vector<Unit>& units) {
  for (const auto& u : units) {
    std::set<std::string> folders;
    std::string reader = u.sources.empty() ? "" : u.sources.front();
    std::string said;
    if (!u.generated.empty()) {
      // A file the build made and compiled stands under the rule of its target.
      const std::string name = targetOfObject(u.object);
      auto it = targets.find(name);
      if (it == targets.end()) continue;
      const std::string home = homeOf(it->second);
      if (home.empty()) continue;
      folders.insert(home);
      reader = home + "/" + fs::path(u.generated).filename().string();
      said = name + " (" + home + ") compiles " + u.generated + ", which";
    }
    for (const auto& s : u.sources) {
      std::string f = ruleFolder(s);
      if (f.empty()) problems.push_back(s + ": compiled, but no rule holds it");
      else folders.insert(f);
    }
    if (folders.size() > 1) {
      problems.push_back(u.object + ": one compiler run for sources under the rules of " +
                         join({folders.begin(), folders.end()}, " and ") + " cannot be judged");
      continue;
    }
    if (folders.empty() || !rules[*folders.begin()].judged) continue;
    const std::string folder = *folders.begin();
    std::set<std::string> sources(u.sources.begin(), u.sources.end());
    for (const auto& read : u.reads) {
      std::string path = inTree(read, u.directory);
      if (path.empty()) continue;
      if (sources.count(path)) {
        reader = path;  // the unity batch's next source
        continue;
      }
      judgeRead(folder, reader, said.empty() ? reader + ":" : said, read, path);
    }
  }
}

// A header read only by compiled files under other rules than its own is run through the
// preprocessor alone, with the flags of one of them, and what it reads judged by its own rule.
void judgeHeaders(const std::vector<Unit>& units) {
  std::map<std::string, std::set<std::string>> readUnder;  // header -> rules of its readers
  std::map<std::string, const Unit*> readBy;
  for (const auto& u : units) {
    if (!u.generated.empty() || u.sources.empty()) continue;
    const std::string folder = ruleFolder(u.sources.front());
    std::set<std::string> sources(u.sources.begin(), u.sources.end());
    for (const auto& read : u.reads) {
      std::string path = inTree(read, u.directory);
      if (path.empty() || sources.count(path)) continue;
      readUnder[path].insert(folder);
      readBy.emplace(path, &u);
    }
  }
  for (const auto& [header, folders] : readUnder) {
    const std::string own = ruleFolder(header);
    if (own.empty() || !rules[own].judged || folders.count(own)) continue;
    const Unit& u = *readBy[header];
    const bool c = u.sources.front().size() > 2 && u.sources.front().compare(u.sources.front().size() - 2, 2, ".c") == 0;
    auto w = words(u.command);
    std::string command;
    for (size_t i = 0; i < w.size(); ++i) {
      const std::string& a = w[i];
      if (a == "-o" || a == "-MF" || a == "-MT" || a == "-MQ" || a == "-include") {
        ++i;
        continue;
      }
      if (a == "-c" || a == "-MD" || a == "-MMD" || a == u.file) continue;
      command += a + " ";  // as the build's shell would take it: quoted macros stay quoted
    }
    command = "cd '" + u.directory + "' && " + command + "-w -M -MG -x " + (c ? "c" : "c++") + " '" + root + "/" +
              header + "' 2>/dev/null";
    std::string output;
    run(command, output);
    for (const auto& read : dependencies(output)) {
      std::string path = inTree(read, u.directory);
      if (path.empty() || path == header) continue;
      judgeRead(own, header, header + ":", read, path);
    }
  }
}

// Cycles among the folders directly below each acyclic root: a depth-first search.
void judgeCycles() {
  for (auto& [top, edges] : arrows) {
    std::map<std::string, int> state;  // 0 unvisited, 1 on the path, 2 done
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& n) {
      state[n] = 1;
      path.push_back(n);
      for (const auto& to : edges[n]) {
        if (state[to] == 1) {
          auto at = std::find(path.begin(), path.end(), to);
          std::vector<std::string> loop(at, path.end());
          loop.push_back(to);
          problems.push_back("read cycle in " + top + ": " + join(loop, " -> "));
        } else if (state[to] == 0) {
          visit(to);
        }
      }
      path.pop_back();
      state[n] = 2;
    };
    for (const auto& [n, _] : edges)
      if (state[n] == 0) visit(n);
  }
}

// The names of targets a link item may name: maximal runs of name characters, "::" inside a
// name; ':' alone, '<', '>', ',', '$' and ';' part them ("$<BUILD_INTERFACE:kp_app>" names
// BUILD_INTERFACE and kp_app).
std::vector<std::string> namesIn(const std::string& item) {
  std::vector<std::string> out;
  std::string name;
  for (size_t i = 0; i <= item.size(); ++i) {
    const char c = i < item.size() ? item[i] : ' ';
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '+') {
      name += c;
    } else if (c == ':' && i + 1 < item.size() && item[i + 1] == ':' && !name.empty()) {
      name += "::";
      ++i;
    } else {
      if (!name.empty()) out.push_back(name);
      name.clear();
    }
  }
  return out;
}

void readTargets(const std::string& file) {
  std::ifstream in(file);
  if (!in) die("cannot read " + file);
  Target* current = nullptr;
  for (std::string line; std::getline(in, line);) {
    auto space = line.find(' ');
    if (space == std::string::npos) continue;
    std::string kind = line.substr(0, space), value = line.substr(space + 1);
    if (kind == "target") {
      current = &targets[value];
    } else if (kind == "alias") {
      auto at = value.find(' ');
      if (at != std::string::npos) aliases[value.substr(0, at)] = value.substr(at + 1);
    } else if (current && kind == "dir") {
      current->dir = inTree(value, root);
    } else if (current && kind == "bindir") {
      current->bindir = value;
    } else if (current && kind == "source") {
      static const std::set<std::string> compiled{".c", ".cc", ".cpp", ".cxx"};
      if (compiled.count(fs::path(value).extension().string())) {
        if (current->listedFirst.empty()) current->listedFirst = listed(value);
        if (auto rel = inTree(value, root); !rel.empty()) current->sources.push_back(rel);
      }
    } else if (current && kind == "link") {
      current->links.push_back(value);
    }
  }
  const std::string files = (fs::path(file).parent_path() / "include-rules-files.txt").string();
  std::ifstream made(files);
  if (!made) die("cannot read " + files + " (IncludeRules.cmake writes it)");
  for (std::string line; std::getline(made, line);) {
    auto w = words(line);
    if (w.size() == 3 && w[0] == "file" && targets.count(w[1]))
      targets[w[1]].file = fs::path(w[2]).lexically_normal().string();
  }
}

// What the generated build compiles into each target and links it with: its objects' sources
// and the files of other targets its link statement names, however they came onto it.
void readLinkLines(const std::vector<Unit>& units) {
  std::map<std::string, std::string> owner;  // a target's file -> the target
  for (const auto& [name, t] : targets)
    if (!t.file.empty()) owner[t.file] = name;
  std::map<std::string, const Unit*> objects;  // absolute object path -> its unit
  for (const auto& u : units) {
    fs::path o(u.object);
    if (o.is_relative()) o = fs::path(u.directory) / o;
    objects[o.lexically_normal().string()] = &u;
  }
  auto take = [&](const std::string& name, const std::string& base, const std::vector<std::string>& tokens) {
    auto it = targets.find(name);
    if (it == targets.end()) return;
    Target& t = it->second;
    std::set<std::string> have(t.sources.begin(), t.sources.end());
    for (const auto& token : tokens) {
      std::stringstream parts(token);
      for (std::string part; std::getline(parts, part, ',');) {
        if (part.empty() || part[0] == '-') continue;
        fs::path p(part);
        if (p.is_relative()) p = fs::path(base) / p;
        const std::string path = p.lexically_normal().string();
        if (auto o = owner.find(path); o != owner.end() && o->second != name) {
          t.linkedFiles.push_back(o->second);
        } else if (auto u = objects.find(path); u != objects.end()) {
          for (const auto& s : u->second->sources)
            if (have.insert(s).second) t.sources.push_back(s);
        }
      }
    }
  };
  if (fs::exists(build + "/build.ninja")) {
    std::ifstream in(build + "/build.ninja");
    std::string name;
    std::vector<std::string> tokens;
    auto flush = [&] {
      if (!name.empty()) take(name, build, tokens);
      name.clear();
      tokens.clear();
    };
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("build ", 0) == 0) {
        flush();
        auto colon = line.find(": ");
        if (colon == std::string::npos) continue;
        auto w = words(line.substr(colon + 2));
        if (w.empty() || w[0].find("_LINKER__") == std::string::npos) continue;
        auto outputs = words(line.substr(6, colon - 6));
        if (outputs.empty()) continue;
        fs::path out(outputs[0]);
        if (out.is_relative()) out = fs::path(build) / out;
        for (const auto& [n, t] : targets)
          if (t.file == out.lexically_normal().string()) name = n;
        for (size_t i = 1; i < w.size() && w[i] != "||"; ++i)
          if (w[i] != "|") tokens.push_back(w[i]);
      } else if (!name.empty() && line.rfind("  ", 0) == 0) {
        auto w = words(line);
        if (w.size() > 2 && w[1] == "=" && (w[0] == "LINK_LIBRARIES" || w[0] == "LINK_FLAGS"))
          tokens.insert(tokens.end(), w.begin() + 2, w.end());
      } else if (line.empty() || line[0] != ' ') {
        flush();
      }
    }
    flush();
  } else {
    for (const auto& [name, t] : targets) {
      const std::string file = t.bindir + "/CMakeFiles/" + name + ".dir/link.txt";
      if (t.bindir.empty() || !fs::exists(file)) continue;
      take(name, t.bindir, words(slurp(file)));
    }
  }
}

// The rule folders of a target's compiled sources.
std::set<std::string> foldersOf(const Target& target) {
  std::set<std::string> folders;
  for (const auto& s : target.sources)
    if (auto f = ruleFolder(s); !f.empty()) folders.insert(f);
  return folders;
}

bool someFolderMayRead(const std::set<std::string>& folders, const Target& linked) {
  for (const auto& f : folders)
    for (const auto& s : linked.sources)
      if (mayRead(f, s)) return true;
  return false;
}

void judgeLinks() {
  // The targets a link item names: itself, or those inside a generator expression, each ALIAS
  // taken for the target it stands for.
  auto named = [&](const std::string& item) {
    std::vector<std::string> out;
    auto add = [&](const std::string& n) {
      auto alias = aliases.find(n);
      const std::string& real = alias == aliases.end() ? n : alias->second;
      if (targets.count(real)) out.push_back(real);
    };
    if (targets.count(item) || aliases.count(item)) {
      add(item);
      return out;
    }
    for (const auto& n : namesIn(item)) add(n);
    return out;
  };
  // Every target reachable from a target's declared links, through libraries of any kind: a
  // program's link statement names them all, and each declared link was judged where declared.
  auto declared = [&](const std::string& name) {
    std::set<std::string> seen;
    std::vector<std::string> todo{name};
    while (!todo.empty()) {
      std::string t = todo.back();
      todo.pop_back();
      for (const auto& item : targets[t].links)
        for (const auto& n : named(item))
          if (seen.insert(n).second) todo.push_back(n);
    }
    return seen;
  };
  for (auto& [name, target] : targets) {
    // A file on the link statement that no declared link explains came some other way (link
    // options, an IMPORTED target): it is judged as a link of the target's own.
    if (!target.linkedFiles.empty()) {
      const std::set<std::string> explained = declared(name);
      for (const auto& lib : target.linkedFiles)
        if (!explained.count(lib)) target.links.push_back(lib);
    }
  }
  for (const auto& [name, target] : targets) {
    const std::set<std::string> folders = foldersOf(target);
    if (folders.empty()) continue;
    const std::string home = homeOf(target);
    if (!home.empty() && rules[home].judged) {
      for (const auto& s : target.sources)
        if (topFolder(s) != topFolder(home) && !mayRead(home, s))
          problems.push_back(name + " (" + home + ") compiles " + s + ", which is no source of " + topFolder(home) +
                             " and none " + home + " may read");
    }
    if (!rules[*folders.begin()].judged) continue;
    // The libraries with sources that the target links, looking through those without.
    std::set<std::string> seen{name};
    std::vector<std::string> todo;
    for (const auto& item : target.links)
      for (const auto& n : named(item)) todo.push_back(n);
    while (!todo.empty()) {
      std::string lib = todo.back();
      todo.pop_back();
      if (!seen.insert(lib).second) continue;
      const Target& linked = targets[lib];
      if (linked.sources.empty()) {
        for (const auto& item : linked.links)
          for (const auto& n : named(item)) todo.push_back(n);
        continue;
      }
      if (!someFolderMayRead(folders, linked))
        problems.push_back(name + " (" + join({folders.begin(), folders.end()}) + ") links " + lib +
                           ", none of whose sources it may read (" + linked.sources.front() + ", ...)");
    }
  }
}

std::string demangled(const std::string& symbol) {
  int status = 0;
  char* text = abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status);
  std::string out = status == 0 && text ? text : symbol;
  std::free(text);
  return out;
}

// What a static library leaves undefined is defined by libraries it may read or outside the
// tree: a symbol defined by another library of the tree is a link to it, whatever declared it.
void judgeSymbols(const std::string& nm) {
  std::map<std::string, std::set<std::string>> defined;    // target -> symbols it defines
  std::map<std::string, std::set<std::string>> undefined;  // target -> symbols it needs
  std::map<std::string, std::vector<std::string>> definers;  // symbol -> targets defining it strongly
  for (const auto& [name, t] : targets) {
    if (t.file.size() < 2 || t.file.compare(t.file.size() - 2, 2, ".a") != 0 || !fs::exists(t.file)) continue;
    std::string output;
    if (!run("'" + nm + "' -P '" + t.file + "' 2>/dev/null", output)) die("cannot list the symbols of " + t.file);
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      auto w = words(line);
      if (w.size() < 2 || w[1].size() != 1) continue;
      const char type = w[1][0];
      if (type == 'U') {
        undefined[name].insert(w[0]);
      } else if (type != 'w' && type != 'v') {
        defined[name].insert(w[0]);
        if (std::string("TDBRGSC").find(type) != std::string::npos) definers[w[0]].push_back(name);
      }
    }
  }
  for (const auto& [name, needs] : undefined) {
    const std::set<std::string> folders = foldersOf(targets[name]);
    if (folders.empty() || !rules[*folders.begin()].judged) continue;
    std::map<std::string, std::vector<std::string>> byLibrary;
    for (const auto& symbol : needs) {
      if (defined[name].count(symbol)) continue;
      for (const auto& lib : definers[symbol])
        if (lib != name && !someFolderMayRead(folders, targets[lib])) byLibrary[lib].push_back(symbol);
    }
    for (const auto& [lib, symbols] : byLibrary)
      problems.push_back(name + " (" + join({folders.begin(), folders.end()}) + ") uses " + demangled(symbols.front()) +
                         ", defined by " + lib + ", none of whose sources it may read (" +
                         std::to_string(symbols.size()) + " symbols)");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string targetsFile, ninja = "ninja", nm = "nm";
  std::vector<std::string> ruleFiles;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) die(a + " needs a value");
      return argv[++i];
    };
    if (a == "--root") root = value();
    else if (a == "--build") build = value();
    else if (a == "--targets") targetsFile = value();
    else if (a == "--ninja") ninja = value();
    else if (a == "--nm") nm = value();
    else ruleFiles.push_back(a);
  }
  if (root.empty() || build.empty() || targetsFile.empty() || ruleFiles.empty())
    die("usage: kp-check-includes --root DIR --build DIR --targets FILE [--ninja PROGRAM] [--nm PROGRAM] RULES [RULES...]");
  std::error_code ec;
  root = fs::canonical(root, ec).string();
  if (ec) die("no folder " + root);
  build = fs::canonical(build, ec).string();
  if (ec) die("no folder " + build);
  for (size_t i = 0; i < ruleFiles.size(); ++i) readRules(ruleFiles[i], i == 0);
  readTargets(targetsFile);
  const std::vector<Unit> units = readUnits(ninja);
  judgeUnits(units);
  judgeHeaders(units);
  judgeCycles();
  readLinkLines(units);
  judgeLinks();
  judgeSymbols(nm);
  std::sort(problems.begin(), problems.end());
  problems.erase(std::unique(problems.begin(), problems.end()), problems.end());
  if (!problems.empty()) {
    std::cout << "include rules of " << ruleFiles[0] << " broken:\n";
    for (const auto& p : problems) std::cout << "  " << p << "\n";
    return 1;
  }
  std::cout << "include rules of " << ruleFiles[0] << " hold\n";
  return 0;
}
