// The writes are listed three times: the app's (which requests carry an Idempotency-Key), the
// demo server's write routes (which keep one) and the README's. A write missing from one of them
// is sent without a key, or kept by nobody, and no exchange test notices; so the three are read
// here and compared, each path named with the lists it is missing from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "network/KpWriteSender.h"

namespace {
namespace fs = std::filesystem;

std::string slurp(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// "METHOD /Segment/Name", the form every list below is brought to.
using Routes = std::set<std::string>;

// The quoted path after each `call(` in `text` (blanks allowed before the quote).
void routesCalled(const std::string& text, const std::string& call, const std::string& method, Routes& out) {
  for (auto at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
    auto open = text.find_first_not_of(" \t\r\n", at + call.size());
    if (open == std::string::npos || text[open] != '"') continue;
    auto close = text.find('"', open + 1);
    if (close != std::string::npos) out.insert(method + " " + text.substr(open + 1, close - open - 1));
  }
}

struct ServerRoutes {
  Routes writes;
  Routes reads;
};

ServerRoutes serverRoutes() {
  ServerRoutes routes;
  for (const auto& entry : fs::directory_iterator(fs::path(KP_ROOT_DIR) / "server")) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 10 || name.compare(name.size() - 10, 10, "Routes.cpp") != 0) continue;
    const std::string text = slurp(entry.path());
    routesCalled(text, "api.postWrite(", "POST", routes.writes);
    routesCalled(text, "api.getWrite(", "GET", routes.writes);
    routesCalled(text, "api.post(", "POST", routes.reads);
    routesCalled(text, "api.get(", "GET", routes.reads);
    Routes both;
    routesCalled(text, "api.any(", "", both);
    for (const auto& r : both) {
      routes.reads.insert("POST" + r);
      routes.reads.insert("GET" + r);
    }
  }
  return routes;
}

// The backquoted paths of `text` between `from` and `to`, each taken with `method`.
void quotedPaths(const std::string& text, size_t from, size_t to, const std::string& method, Routes& out) {
  for (auto open = text.find('`', from); open != std::string::npos && open < to;) {
    auto close = text.find('`', open + 1);
    if (close == std::string::npos || close > to) break;
    const std::string path = text.substr(open + 1, close - open - 1);
    if (!path.empty() && path[0] == '/') out.insert(method + " " + path);
    open = text.find('`', close + 1);
  }
}

// The README's item "Writes.": "the POSTs `...`, ..., and the GETs `...`, ...", up to the sentence
// on every other request.
Routes readmeWrites() {
  // Lines are wrapped anywhere: every run of blanks counts as one space.
  std::string text;
  for (char c : slurp(fs::path(KP_ROOT_DIR) / "README.md")) {
    const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    if (!blank) text += c;
    else if (!text.empty() && text.back() != ' ') text += ' ';
  }
  Routes out;
  const auto item = text.find("**Writes.**");
  const auto posts = text.find("the POSTs", item);
  const auto gets = text.find("the GETs", posts);
  const auto end = text.find("Every other request", gets);
  if (item == std::string::npos || posts == std::string::npos || gets == std::string::npos ||
      end == std::string::npos)
    return out;
  quotedPaths(text, posts, gets, "POST", out);
  quotedPaths(text, gets, end, "GET", out);
  return out;
}

// The app's list, as its source spells it: every quoted "/Segment/Name". Which method each takes
// is asked of the app itself.
std::set<std::string> appWritePaths() {
  const std::string text = slurp(fs::path(KP_ROOT_DIR) / "src/network/KpWriteSender.cpp");
  std::set<std::string> out;
  for (auto open = text.find("\"/"); open != std::string::npos; open = text.find("\"/", open + 1)) {
    auto close = text.find('"', open + 1);
    if (close == std::string::npos) break;
    const std::string path = text.substr(open + 1, close - open - 1);
    if (path.find('/', 1) != std::string::npos && path.find_first_of(" %:") == std::string::npos) out.insert(path);
  }
  return out;
}

bool appSendsAKey(const std::string& route) {
  const auto space = route.find(' ');
  return KpWriteSender::isWrite(route.substr(0, space), route.substr(space + 1));
}

}  // namespace

TEST(WriteList, TheAppTheServerAndTheReadmeListTheSameWrites) {
  const ServerRoutes server = serverRoutes();
  const Routes readme = readmeWrites();
  ASSERT_GE(server.writes.size(), 20u) << "no write routes found in server/*Routes.cpp";
  ASSERT_GE(readme.size(), 20u) << "no list of writes found in README.md";

  // Every write any list names, and where it is missing.
  Routes all = server.writes;
  all.insert(readme.begin(), readme.end());
  for (const auto& path : appWritePaths())
    for (const char* method : {"GET", "POST"})
      if (KpWriteSender::isWrite(method, path)) all.insert(std::string(method) + " " + path);
  for (const auto& route : all) {
    if (!server.writes.count(route))
      ADD_FAILURE() << route << ": missing from the server's write routes (api.postWrite/getWrite in server/)"
                    << (server.reads.count(route) ? ", where it is a read" : "");
    if (!readme.count(route)) ADD_FAILURE() << route << ": missing from the README's list of writes";
    if (!appSendsAKey(route))
      ADD_FAILURE() << route << ": missing from the app's write list (src/network/KpWriteSender.cpp)";
  }
  // Every read the server answers goes without a key.
  for (const auto& route : server.reads) {
    if (!all.count(route)) {
      EXPECT_FALSE(appSendsAKey(route)) << route << ": the app sends a key, the server reads it as a read";
    }
  }
}
