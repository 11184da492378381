/*
 * File helpers built on std::filesystem and POSIX calls, plus the app's data-folder paths.
 * createFileAtPath writes a uniquely named temporary file beside the target and renames it over
 * the target. removeStaleTemporaryFiles later clears such temporaries left behind by dead
 * processes. NSHomeDirectory resolves the data folder once under a mutex and creates its
 * subfolders, while the path-string helpers join and split paths without touching the disk.
 */
#include "NSFileManager.h"

#include "FileLeftovers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

NSFileManager& NSFileManager::defaultManager() {
  static NSFileManager manager;
  return manager;
}

bool NSFileManager::fileExistsAtPath(const std::string& path) const {
  std::error_code ec;
  // The error_code overloads turn filesystem errors such as a denied permission into false instead
  // of an exception.
  return !path.empty() && fs::exists(path, ec);
}

bool NSFileManager::isDirectory(const std::string& path) const {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool NSFileManager::createDirectoryAtPath(const std::string& path) const {
  std::error_code ec;
  fs::create_directories(path, ec);
  // Success is judged by whether a directory exists afterwards, so a folder that already existed
  // also counts as success.
  return fs::is_directory(path, ec);
}

bool NSFileManager::removeItemAtPath(const std::string& path) const {
  std::error_code ec;
  // Removing a missing path removes nothing and so returns false.
  return fs::remove_all(path, ec) > 0 && !ec;
}

std::optional<std::string> NSFileManager::contentsAtPath(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool NSFileManager::createFileAtPath(const std::string& path, const std::string& contents, unsigned mode) const {
  // The pid plus a process-wide atomic counter keeps temporary names distinct across processes and
  // across the threads of this one.
  static std::atomic<unsigned> counter{0};
  fs::path target(path);
  // A failure to create the parent folder shows up as the open below failing.
  if (target.has_parent_path()) createDirectoryAtPath(target.parent_path().string());
  std::string tmp = path + ".tmp." + std::to_string(getpid()) + "." + std::to_string(counter++);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  ::fchmod(fd, mode);
  std::size_t written = 0;
  while (written < contents.size()) {
    ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    // A zero or failed write ends the attempt and removes the temporary, leaving the existing file
    // untouched.
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  // A write the disk could not keep is a failure, and the previous file stays.
  const bool synced = ::fsync(fd) == 0;
  if (::close(fd) != 0 || !synced) {
    ::unlink(tmp.c_str());
    return false;
  }
  // rename replaces the target in one step within one file system, which is why the temporary sits
  // in the target's own folder.
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

int removeStaleTemporaryFiles(const std::string& path) {
  fs::path target(path);
  const std::string prefix = target.filename().string() + ".tmp.";
  fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  int removed = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Only names starting with "<filename>.tmp." inside the target's folder are considered.
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // "<pid>.<n>" after the prefix; anything else is not ours to remove.
    const std::string rest = name.substr(prefix.size());
    const auto dot = rest.find('.');
    if (dot == 0 || dot == std::string::npos) continue;
    const std::string pidText = rest.substr(0, dot);
    // Digits only and at most nine of them, so stol cannot throw or overflow and the value fits in
    // pid_t.
    if (pidText.find_first_not_of("0123456789") != std::string::npos || pidText.size() > 9) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(pidText));
    // Signal 0 only probes whether the process exists. ESRCH means no such process. Any other
    // failure, such as EPERM for another user's process, keeps the file.
    const bool gone = pid != getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
    if (pid != getpid() && !gone) continue;
    std::error_code removeError;
    // A file that vanished in the meantime, or cannot be removed, is simply not counted.
    if (fs::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

std::vector<std::string> NSFileManager::contentsOfDirectoryAtPath(const std::string& path) const {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::directory_iterator(path, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    out.push_back(it->path().filename().string());
  }
  return out;
}

long long NSFileManager::fileSize(const std::string& path) const {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  // Returns -1 on any error, including a missing path or a directory.
  return ec ? -1 : static_cast<long long>(size);
}

namespace {
std::mutex homeMutex;
std::string& homeStorage() {
  static std::string home;
  return home;
}
}  // namespace

void setNSHomeDirectory(const std::string& path) {
  std::lock_guard<std::mutex> lock(homeMutex);
  homeStorage() = path;
  auto& fm = NSFileManager::defaultManager();
  // The folder is created and restricted to its owner (0700) before the three subfolders are made.
  fm.createDirectoryAtPath(path);
  ::chmod(path.c_str(), 0700);
  fm.createDirectoryAtPath(stringByAppendingPathComponent(path, "Documents"));
  fm.createDirectoryAtPath(stringByAppendingPathComponent(path, "Caches"));
  fm.createDirectoryAtPath(stringByAppendingPathComponent(path, "tmp"));
}

std::string NSHomeDirectory() {
  {
    std::lock_guard<std::mutex> lock(homeMutex);
    // The lock is released before the fallback, because setNSHomeDirectory takes the same mutex.
    if (!homeStorage().empty()) return homeStorage();
  }
  std::string base;
  // The fallback order is $XDG_DATA_HOME, then $HOME/.local/share, then /tmp, each with /kp-app
  // appended.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.local/share";
  else base = "/tmp";
  setNSHomeDirectory(base + "/kp-app");
  // This second call finds the path just stored, because base is never empty.
  return NSHomeDirectory();
}

std::string NSDocumentsDirectory() { return stringByAppendingPathComponent(NSHomeDirectory(), "Documents"); }
std::string NSCachesDirectory() { return stringByAppendingPathComponent(NSHomeDirectory(), "Caches"); }
std::string NSTemporaryDirectory() { return stringByAppendingPathComponent(NSHomeDirectory(), "tmp"); }

std::string stringByAppendingPathComponent(const std::string& base, const std::string& component) {
  if (base.empty()) return component;
  if (component.empty()) return base;
  bool slashBase = base.back() == '/';
  bool slashComp = component.front() == '/';
  // Exactly one slash joins the two parts: "a/" + "/b" and "a" + "b" both give "a/b". An empty
  // side returns the other part unchanged.
  if (slashBase && slashComp) return base + component.substr(1);
  if (slashBase || slashComp) return base + component;
  return base + "/" + component;
}

std::string lastPathComponent(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p == "/") return "/";
  auto pos = p.rfind('/');
  return pos == std::string::npos ? p : p.substr(pos + 1);
}

std::string pathExtension(const std::string& path) {
  std::string last = lastPathComponent(path);
  auto pos = last.rfind('.');
  // A dot that only starts the name, as in ".profile", is not treated as an extension and yields
  // "".
  if (pos == std::string::npos || pos == 0) return "";
  return last.substr(pos + 1);
}
