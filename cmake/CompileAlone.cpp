// Checks that every source of a unity build compiles alone, as a developer's build (no batches)
// compiles it: a source that uses a type or name only an earlier source of its batch brought in
// builds in the batch and fails alone.
//   kp-compile-alone --build DIR [--jobs N]
// Each source of a batch but its first (which the batch compiles with nothing before it) is run
// through the compiler with its batch's command, syntax only, without the sanitizers and debug
// information, which change nothing of what compiles and cost most of the time. A build without
// batches has nothing to check: each of its sources was compiled alone.
#include <nlohmann/json.hpp>

#include "UnityBatch.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Job {
  std::string source;
  std::string directory;
  std::string command;
};

[[noreturn]] void die(const std::string& message) {
  std::cerr << "kp-compile-alone: " << message << "\n";
  std::exit(2);
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The batch's command for one of its sources: syntax only, and without what only the object
// file needs.
std::string aloneCommand(const std::string& command, const std::string& batch, const std::string& source) {
  auto w = words(command);
  std::string out;
  for (size_t i = 0; i < w.size(); ++i) {
    const std::string& a = w[i];
    if (a == "-o" || a == "-MF" || a == "-MT" || a == "-MQ") {
      ++i;
      continue;
    }
    if (a == "-c" || a == "-MD" || a == "-MMD" || startsWith(a, "-fsanitize") || startsWith(a, "-fno-sanitize") ||
        (startsWith(a, "-g") && a.find('=') == std::string::npos))
      continue;
    out += (out.empty() ? "" : " ") + (a == batch ? source : a);
  }
  return out + " -fsyntax-only";
}

}  // namespace

int main(int argc, char** argv) {
  std::string build;
  unsigned jobs = std::thread::hardware_concurrency();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--build" && i + 1 < argc) build = argv[++i];
    else if (a == "--jobs" && i + 1 < argc) jobs = static_cast<unsigned>(std::atoi(argv[++i]));
    else die("usage: kp-compile-alone --build DIR [--jobs N]");
  }
  if (build.empty()) die("usage: kp-compile-alone --build DIR [--jobs N]");
  if (jobs == 0) jobs = 1;
  std::ifstream in(build + "/compile_commands.json");
  if (!in) die("no compile_commands.json in " + build + " (configure with CMAKE_EXPORT_COMPILE_COMMANDS)");
  const nlohmann::json commands = nlohmann::json::parse(in);

  std::vector<Job> todo;
  for (const auto& c : commands) {
    const std::string file = c.at("file").get<std::string>();
    if (file.find("/Unity/unity_") == std::string::npos) continue;
    const std::string directory = c.at("directory").get<std::string>();
    const std::string command = c.contains("command") ? c.at("command").get<std::string>() : "";
    const auto sources = unityBatchSources(file);
    for (size_t i = 1; i < sources.size(); ++i) todo.push_back({sources[i], directory, aloneCommand(command, file, sources[i])});
  }
  if (todo.empty()) {
    std::cout << "no unity batches in " << build << ": every source was compiled alone\n";
    return 0;
  }

  // At most `jobs` compilers at once, each one's output kept in a file of its own.
  const fs::path logs = fs::temp_directory_path() / ("kp-compile-alone." + std::to_string(::getpid()));
  fs::create_directories(logs);
  std::map<pid_t, size_t> running;
  std::vector<size_t> failed;
  size_t next = 0;
  while (next < todo.size() || !running.empty()) {
    while (next < todo.size() && running.size() < jobs) {
      const Job& job = todo[next];
      const std::string log = (logs / std::to_string(next)).string();
      const pid_t pid = ::fork();
      if (pid < 0) die("cannot start a compiler");
      if (pid == 0) {
        if (::chdir(job.directory.c_str()) != 0) ::_exit(127);
        if (!std::freopen(log.c_str(), "w", stdout) || !std::freopen(log.c_str(), "a", stderr)) ::_exit(127);
        ::execl("/bin/sh", "sh", "-c", job.command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
      }
      running[pid] = next++;
    }
    int status = 0;
    const pid_t done = ::wait(&status);
    if (done < 0) break;
    auto it = running.find(done);
    if (it == running.end()) continue;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed.push_back(it->second);
    running.erase(it);
  }
  for (size_t f : failed) {
    std::cout << todo[f].source << ": does not compile alone, only in its unity batch:\n";
    std::ifstream log(logs / std::to_string(f));
    int lines = 0;
    for (std::string line; lines < 20 && std::getline(log, line); ++lines) std::cout << "    " << line << "\n";
    std::cout << "  (" << todo[f].command << ")\n";
  }
  fs::remove_all(logs);
  if (!failed.empty()) {
    std::cout << failed.size() << " of " << todo.size() << " sources lean on their unity batch: include what each uses\n";
    return 1;
  }
  std::cout << "every source compiles alone (" << todo.size() << " checked outside their batch)\n";
  return 0;
}
