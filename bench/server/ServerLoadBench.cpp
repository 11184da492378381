// Load on the demo server over loopback. Starts the server (a fresh database in a temporary
// folder, stderr to /dev/null, test hooks on), registers a pupil per client (each adds textbook 1)
// and, for each client count, runs four phases, each bounded by a time limit and a per-client
// request budget:
//   rounds  every client repeats: token request, log-in, two reads, two writes;
//   reads   every client logs in once, then repeats the two reads;
//   writes  every client logs in once, then repeats the two writes: a foot-print on an item of
//           its own plan and an answer in its own open exam attempt, both stored;
//   mix     as a pupil uses the app: a token and log-in every tenth round, then the plan, an
//           exam hand-out, two answers, the submit and the error book.
// An answer always goes to a question not answered yet (the first answer of a question stands, so
// the same one again would write nothing): once every question of the open attempt is answered,
// it is submitted and a new one handed out, neither timed.
// It prints, per phase and kind of request, how many were made, requests per second, the 50th
// and 99th latency percentiles and the failures (transport errors or refused envelopes), and at
// the end the mix's 99th percentile per client count and the writes that failed.
//
// The server of these phases runs with its test hooks, whose passwords are hashed at the tests'
// low cost, so their log-ins say little of a real one. A second server, without the hooks, hashes
// as a real run does; on it, for each client count, every client takes a token and logs in as the
// sample pupil over and over (phase "real"): the log-ins a real server answers.
//
// Before the phases it times two lists that read foot-prints, a pupil's week task list and a
// teacher's class task progress, with the sample's foot-prints only and again after 200,000
// foot-prints of other pupils are written into the database, and prints the ratio of the two.
// Then, from an emptied write-ahead log, one pupil (--wal-clients) takes tests without a pause for
// a minute (--wal-seconds): each a new attempt handed out, its questions answered, the attempt
// submitted, all new rows; it prints the size of the log at its largest, at the end of the minute
// and a few seconds after the writes stopped, and the rows the tests added.
// After the phases it fills the sample class to 30 pupils who have opened every item of the course
// and times both lists again, at the sample course and once the course holds nine times its items
// (copies of its weeks, tasks and items, opened by the same pupils), and prints their ratio.
//
// The server runs with settings of its own: the sample's settings with the per-address and
// per-pupil limits raised far above what the bench makes.
//
//   kp-bench-server-load [--server PATH] [--clients 1,8,32,128] [--seconds S] [--budget N]
//                        [--footprints N] [--wal-seconds S] [--wal-clients N] [--server-args "ARGS"]
#include <fcntl.h>
#include <httplib.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "crypto/Base64.h"
#include "crypto/DesCbc.h"
#include "crypto/Digest.h"
#include "crypto/Hex.h"
#include "foundation/Settings.h"
#include "foundation/Value.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::string server;
  std::vector<int> clients{1, 8, 32, 128};
  double seconds = 4.0;
  int budget = 400;  // requests per client and phase at most
  int footPrints = 200000;  // foot-prints of other pupils added before the lists are timed again
  double walSeconds = 60;   // steady foot-print writes before the log's size is taken; 0: none
  int walClients = 1;
  std::vector<std::string> serverArgs;
};

class ServerProcess {
 public:
  // `testHooks` off: a server as users run it, whose sample passwords are hashed at full cost.
  explicit ServerProcess(const Options& o, bool testHooks = true) {
    char dirTemplate[] = "/tmp/kp-bench-server-XXXXXX";
    if (!::mkdtemp(dirTemplate)) return;
    dir_ = dirTemplate;
    const std::string db = dbPath();
    const std::string config = dir_ + "/kp.json";
    if (!writeSettings(config)) return;
    std::vector<std::string> args = {o.server, "--port", "0", "--db", db, "--config", config};
    if (testHooks) args.push_back("--test-hooks");
    args.insert(args.end(), o.serverArgs.begin(), o.serverArgs.end());
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      if (int null = ::open("/dev/null", O_WRONLY); null >= 0) ::dup2(null, STDERR_FILENO);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buf[256];
    while (out.find('\n') == std::string::npos) {
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    const auto colon = out.rfind(':', out.find('\n'));
    if (out.find("listening on") != std::string::npos && colon != std::string::npos) {
      port_ = std::atoi(out.c_str() + colon + 1);
    }
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  int port() const { return port_; }
  std::string dbPath() const { return dir_ + "/demo.sqlite"; }

 private:
  // The sample's settings with the limits the bench would pass raised.
  static bool writeSettings(const std::string& path) {
    std::ifstream in(Settings::defaultPath());
    auto settings = parseJSON(std::string(std::istreambuf_iterator<char>(in), {}));
    if (!settings || !settings->is_object()) return false;
    auto& demo = (*settings)["demoServer"];
    demo["tokensPerAddressPerHour"] = 10000000;
    demo["codeSendsPerAddressPerHour"] = 10000000;
    demo["attemptsPerPupilPerDay"] = 10000000;
    std::ofstream out(path);
    out << settings->dump(2);
    return static_cast<bool>(out);
  }

  std::string dir_;
  int pid_ = -1;
  int port_ = 0;
};

enum Kind { kToken, kLogin, kRead1, kRead2, kWrite1, kWrite2, kPlan, kHandOut, kSubmit, kErrorBook, kKinds };
const char* const kKindNames[kKinds] = {"token",        "log-in",   "read power", "read referrer",
                                        "write footprint", "write answer", "plan",    "exam hand-out",
                                        "submit",       "error book"};
constexpr bool isWrite(int kind) { return kind == kWrite1 || kind == kWrite2 || kind == kSubmit; }

// A pupil of the bench's own: registered at the start, with textbook 1 (plan 11) added.
struct Account {
  std::string mobile, userName;
  std::string ownerId;  // its textbook's ClassTextBookIdOrMyTextBookId
  std::string password = "abc12345";
};
struct Samples {
  std::vector<double> ms[kKinds];
  long failures[kKinds] = {};
  void merge(const Samples& other) {
    for (int k = 0; k < kKinds; ++k) {
      ms[k].insert(ms[k].end(), other.ms[k].begin(), other.ms[k].end());
      failures[k] += other.failures[k];
    }
  }
};

std::string encipher(const std::string& password) {
  const std::string key = Settings::shared().string("passwordCipherKey");
  return Base64::encode(DesCbc::encrypt(key, key, password));
}

class BenchClient {
 public:
  BenchClient(int port, int id, Account account) : client_("127.0.0.1", port), id_(id), account_(std::move(account)) {
    client_.set_keep_alive(true);
    client_.set_tcp_nodelay(true);
    client_.set_read_timeout(60, 0);
    client_.set_write_timeout(60, 0);
    client_.set_connection_timeout(10, 0);
  }

  // Each call times one request into `s`; false when it failed.
  bool token(Samples& s) {
    const std::string ts = std::to_string(std::time(nullptr));
    // Unique over the whole run: a nonce may be remembered for every timestamp.
    static std::atomic<long> nonces{0};
    const std::string nonce = "b" + std::to_string(::getpid()) + "n" + std::to_string(nonces++);
    const std::string signature =
        Hex::lower(Digest::md5(Settings::shared().string("tokenSecret") + ts + nonce));
    httplib::Params q{{"timestamp", ts}, {"nonce", nonce}, {"appid", "iphone"}, {"signature", signature}};
    Value data;
    const bool ok = timed(s, kToken, [&] { return client_.Get("/api/Token/Access_Token", q, httplib::Headers{}); }, &data);
    if (ok && data["access_token"].is_string()) token_ = data["access_token"].get<std::string>();
    return ok;
  }

  bool login(Samples& s) {
    httplib::MultipartFormDataItems form = {
        {"Mobile", account_.mobile, "", ""},
        {"UserName", account_.userName, "", ""},
        {"Password", encipher(account_.password), "", ""},
        {"UserType", "Student-", "", ""},
        {"access_token", token_, "", ""},
    };
    return timed(s, kLogin, [&] { return client_.Post("/api/Account/Login", {{"access_token", token_}}, form); });
  }

  // Registers the account (the server runs with its test hooks, which tell the text's code) and
  // adds textbook 1; setup, not timed.
  bool registerAccount() {
    Samples ignored;
    if (!token(ignored)) return false;
    auto sent = client_.Get("/api/SMS/Send", {{"Mobile", account_.mobile}, {"Type", "1"}}, headers());
    auto code = client_.Get("/api/Test/LastSmsCode", {{"Mobile", account_.mobile}}, headers());
    if (!sent || !code) return false;
    auto codeValue = parseJSON(code->body);
    if (!codeValue || !(*codeValue)["data"].is_object()) return false;
    httplib::MultipartFormDataItems form = {
        {"Mobile", account_.mobile, "", ""}, {"UserName", account_.userName, "", ""},
        {"Password", encipher(account_.password), "", ""}, {"UserType", "Student-", "", ""},
        {"Referrer", "", "", ""},            {"SMSCode", stringValue((*codeValue)["data"]["Code"]), "", ""},
    };
    if (!succeeded(client_.Post("/api/Account/Register", headers(), form))) return false;
    if (!token(ignored) || !login(ignored)) return false;
    httplib::MultipartFormDataItems add = {{"TextBookId", "1", "", ""}, {"LearningMode", "1", "", ""}};
    if (!succeeded(client_.Post("/api/TextBook/CreateMyTextBook", headers(), add))) return false;
    Value list;
    if (!succeeded(client_.Get("/api/TextBook/MyTextBookList", {}, headers()), &list) || list.empty()) return false;
    account_.ownerId = stringValue(list[0]["TextBookItemId"]);
    return !account_.ownerId.empty();
  }
  const Account& account() const { return account_; }

  bool read1(Samples& s) {
    return timed(s, kRead1, [&] { return client_.Get("/api/User/GetPowerQuantity", {}, headers()); });
  }
  bool read2(Samples& s) {
    return timed(s, kRead2, [&] { return client_.Get("/api/User/ReferencesInfo", {}, headers()); });
  }
  bool write1(Samples& s) {
    httplib::Params q{{"TeachingTaskId", "1111"}, {"TeachingTaskItemId", "11111"},
                      {"ClassTextBookIdOrMyTextBookId", account_.ownerId}, {"Type", "1"}};
    return timed(s, kWrite1, [&] { return client_.Get("/api/TeachingTask/TeachingTaskItemFootPrint", q, headers()); });
  }
  // An answer to the next question of the open attempt not answered yet. The attempt is handed
  // out first when none is; once all its questions are answered it is submitted and a new one
  // handed out (neither timed).
  bool write2(Samples& s) {
    // Twice at most: an attempt resumed with every question answered is submitted in turn.
    for (int tries = 0; next_ >= questions_.size() && tries < 2; ++tries) {
      Samples ignored;
      if (!attempt_.empty()) submit(ignored);
      handOut(ignored);
    }
    if (next_ >= questions_.size()) {
      s.ms[kWrite2].push_back(0);
      ++s.failures[kWrite2];
      return false;
    }
    const auto& [questionId, answer] = questions_[next_++];
    httplib::MultipartFormDataItems form = {{"studentExaminationQuestionId", questionId, "", ""},
                                            {"questionSubmitAnswerStr", answer, "", ""}};
    return timed(s, kWrite2, [&] {
      return client_.Post("/api/Examination/SubmitStudentExaminationQuestion", headers(), form);
    });
  }

  bool plan(Samples& s) {
    return timed(s, kPlan, [&] { return client_.Get("/api/TextBook/TeachingPlanWeekList", {}, headers()); });
  }
  // The unit test of task 1113: the open attempt, or a new one after a submit.
  bool handOut(Samples& s) {
    Value data;
    const bool ok = timed(s, kHandOut, [&] {
      return client_.Get("/api/Examination/ET",
                         {{"Type", "17"}, {"TeachingTaskId", "1113"}, {"ClassTextBookIdOrMyTextBookId", account_.ownerId}},
                         headers());
    }, &data);
    questions_.clear();
    next_ = 0;
    attempt_.clear();
    if (!ok) return false;
    attempt_ = stringValue(data["StudentExaminationId"]);
    for (const auto& g : data["apiQuestionGroupList"]) {
      for (const auto& q : g["apiQuestionList"]) {
        const auto& options = q["apiQuestionAnswerList"];
        if (!options.is_array() || options.empty() || intValue(q["State"]) == 1) continue;
        const long long type = intValue(q["QuestionType"]);
        const std::string option = stringValue(options[0]["QuestionAnswerId"]);
        if (type == 1 || type == 11) {
          questions_.push_back({stringValue(q["StudentExaminationQuestionId"]), option});
        } else if (type == 3 || type == 15) {
          questions_.push_back({stringValue(q["StudentExaminationQuestionId"]), option + "|a"});
        }
      }
    }
    return true;
  }
  // A hand-out whose questions are then answered: how many are open, 0 when it failed.
  std::size_t handOutNew(Samples& s) { return handOut(s) ? questions_.size() : 0; }
  bool submit(Samples& s) {
    httplib::MultipartFormDataItems form = {{"studentExaminationId", attempt_, "", ""}};
    const bool ok = timed(s, kSubmit, [&] {
      return client_.Post("/api/Examination/SubmitStudentExamination", headers(), form);
    });
    questions_.clear();
    return ok;
  }
  bool errorBook(Samples& s) {
    return timed(s, kErrorBook, [&] {
      // As the app posts it: a form with its common field.
      return client_.Post("/api/Examination/ShowErrorSet", headers(),
                          httplib::MultipartFormDataItems{{"platform", "ios", "", ""}});
    });
  }

 private:
  httplib::Headers headers() const { return {{"access_token", token_}}; }

  static bool succeeded(const httplib::Result& res, Value* data = nullptr) {
    if (!res || res->status != 200) return false;
    auto v = parseJSON(res->body);
    if (!v || !v->is_object() || (*v)["success"] != true) return false;
    if (data) *data = (*v)["data"];
    return true;
  }

  template <typename Call>
  bool timed(Samples& s, Kind kind, Call call, Value* data = nullptr) {
    const auto start = Clock::now();
    auto res = call();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    s.ms[kind].push_back(ms);
    const bool ok = succeeded(res, data);
    if (!ok) ++s.failures[kind];
    return ok;
  }

  httplib::Client client_;
  [[maybe_unused]] int id_;
  Account account_;
  std::string token_;
  std::string attempt_;
  std::vector<std::pair<std::string, std::string>> questions_;  // (question id, answer)
  std::size_t next_ = 0;  // the next of questions_ to answer
};

// The two lists that read foot-prints, timed as the sample's pupil and teacher see them.
class FootPrintLists {
 public:
  explicit FootPrintLists(int port) : client_("127.0.0.1", port) {
    client_.set_keep_alive(true);
    client_.set_read_timeout(600, 0);
    pupil_ = logIn("13800000001", "xiaoming", "Student-");
    teacher_ = logIn("13900000001", "laoshi", "Teacher-");
  }
  bool ready() const { return !pupil_.empty() && !teacher_.empty(); }

  // The median of `rounds` requests of each list, in milliseconds; a failed request counts as -1.
  // Stops early once `seconds` have gone by (a slow list is still timed once).
  std::pair<double, double> time(int rounds, double seconds = 1e9) {
    std::vector<double> tasks, progress;
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
      if (i >= 1 && std::chrono::duration<double>(Clock::now() - start).count() > seconds) break;
      tasks.push_back(timed(pupil_, "/api/TextBook/TeachingTaskList",
                            {{"ClassTextBookIdOrMyTextBookId", "1"}, {"TeachingPlanId", "11"}, {"WeekIndex", "1"}}));
      progress.push_back(timed(teacher_, "/api/Teacher/ClassTaskInfoList", {{"ClassId", "1"}, {"ClassTaskId", "1"}}));
    }
    return {median(tasks), median(progress)};
  }

 private:
  std::string logIn(const std::string& mobile, const std::string& userName, const std::string& type) {
    const std::string ts = std::to_string(std::time(nullptr)), nonce = "fp" + std::to_string(::getpid()) + userName;
    const std::string signature = Hex::lower(Digest::md5(Settings::shared().string("tokenSecret") + ts + nonce));
    auto t = client_.Get("/api/Token/Access_Token",
                         {{"timestamp", ts}, {"nonce", nonce}, {"appid", "iphone"}, {"signature", signature}},
                         httplib::Headers{});
    auto v = t ? parseJSON(t->body) : std::nullopt;
    if (!v || !(*v)["data"].is_object()) return "";
    const std::string token = stringValue((*v)["data"]["access_token"]);
    httplib::MultipartFormDataItems form = {{"Mobile", mobile, "", ""},         {"UserName", userName, "", ""},
                                            {"Password", encipher("123456"), "", ""}, {"UserType", type, "", ""},
                                            {"access_token", token, "", ""}};
    auto in = client_.Post("/api/Account/Login", {{"access_token", token}}, form);
    auto reply = in ? parseJSON(in->body) : std::nullopt;
    return reply && (*reply)["success"] == true ? token : "";
  }
  double timed(const std::string& token, const char* path, const httplib::Params& fields) {
    const auto start = Clock::now();
    auto res = client_.Get(path, fields, httplib::Headers{{"access_token", token}});
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    auto v = res ? parseJSON(res->body) : std::nullopt;
    return v && (*v)["success"] == true ? ms : -1;
  }
  static double median(std::vector<double>& v) {
    if (std::find(v.begin(), v.end(), -1.0) != v.end()) return -1;
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  }

  httplib::Client client_;
  std::string pupil_, teacher_;
};

// Writes `count` foot-prints of pupils other than the sample's (ids from 100000 on, 100 each) on
// the items of plan 11's first week under owners of their own, straight into the server's database.
bool addOtherFootPrints(const std::string& dbPath, int count) {
  sqlite3* db = nullptr;
  if (sqlite3_open(dbPath.c_str(), &db) != SQLITE_OK) return false;
  sqlite3_busy_timeout(db, 60000);
  const char* sql =
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?),"
      " items AS (SELECT i.id, i.teaching_task_id, ROW_NUMBER() OVER (ORDER BY i.id) - 1 AS k,"
      "   COUNT(*) OVER () AS total FROM teaching_task_items i JOIN teaching_tasks t ON t.id = i.teaching_task_id"
      "   WHERE t.plan_id = 11 AND t.week_index = 1)"
      " INSERT INTO footprints (user_id, teaching_task_id, teaching_task_item_id, class_textbook_or_my_textbook, type,"
      "   created_at)"
      " SELECT 100000 + n.i / 100, CAST(items.teaching_task_id AS TEXT), CAST(items.id AS TEXT),"
      "   CAST(n.i / items.total AS TEXT), '1', strftime('%s', 'now') - n.i"
      " FROM n JOIN items ON items.k = n.i % items.total";
  sqlite3_stmt* st = nullptr;
  bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_bind_int(st, 1, count);
    ok = sqlite3_step(st) == SQLITE_DONE;
  }
  sqlite3_finalize(st);
  ok = sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
  sqlite3_close(db);
  return ok;
}

// Prints the two lists' medians at the sample's foot-prints and after `added` more, and their ratio.
bool footPrintRatio(const ServerProcess& server, int added) {
  FootPrintLists lists(server.port());
  if (!lists.ready()) return false;
  lists.time(20);  // warm
  const auto [tasksBefore, progressBefore] = lists.time(200);
  if (!addOtherFootPrints(server.dbPath(), added)) return false;
  lists.time(20);
  const auto [tasksAfter, progressAfter] = lists.time(200);
  std::printf("foot-prints  %-16s %10s %10s %7s\n", "list (median ms)", "at 0", ("at " + std::to_string(added)).c_str(),
              "ratio");
  std::printf("foot-prints  %-16s %10.3f %10.3f %7.2f\n", "task list", tasksBefore, tasksAfter, tasksAfter / tasksBefore);
  std::printf("foot-prints  %-16s %10.3f %10.3f %7.2f\n", "class progress", progressBefore, progressAfter,
              progressAfter / progressBefore);
  std::printf("foot-print ratio (%d foot-prints / 0): task list %.2f, class progress %.2f\n", added,
              tasksAfter / tasksBefore, progressAfter / progressBefore);
  std::fflush(stdout);
  return tasksBefore > 0 && progressBefore > 0 && tasksAfter > 0 && progressAfter > 0;
}


// SQL on the server's database from outside, in one transaction; false on any failure.
bool execAll(const std::string& dbPath, const std::vector<std::pair<std::string, std::vector<long long>>>& statements) {
  sqlite3* db = nullptr;
  if (sqlite3_open(dbPath.c_str(), &db) != SQLITE_OK) return false;
  sqlite3_busy_timeout(db, 60000);
  bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  for (const auto& [sql, params] : statements) {
    if (!ok) break;
    sqlite3_stmt* st = nullptr;
    ok = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK;
    for (std::size_t i = 0; ok && i < params.size(); ++i) ok = sqlite3_bind_int64(st, static_cast<int>(i) + 1, params[i]) == SQLITE_OK;
    if (ok) ok = sqlite3_step(st) == SQLITE_DONE;
    if (!ok) std::fprintf(stderr, "kp-bench-server-load: %s\n  %s\n", sqlite3_errmsg(db), sql.c_str());
    sqlite3_finalize(st);
  }
  ok = sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
  sqlite3_close(db);
  return ok;
}

// Every pupil of class 1 opens every item of the course that has none of theirs yet.
const char* const kOpenEveryItem =
    "INSERT OR IGNORE INTO footprints (user_id, teaching_task_id, teaching_task_item_id,"
    " class_textbook_or_my_textbook, type, created_at)"
    " SELECT m.user_id, COALESCE(CAST(i.teaching_task_id AS TEXT), ''), CAST(i.id AS TEXT),"
    "   CASE WHEN i.teaching_task_id IS NULL THEN '' ELSE '1' END, '', strftime('%s', 'now')"
    " FROM class_members m, teaching_task_items i WHERE m.class_id = 1";

// Class 1 filled up to 30 pupils with the bench's own, each having opened every item.
bool fillTheClass(const std::string& dbPath, const std::vector<Account>& accounts) {
  std::vector<std::pair<std::string, std::vector<long long>>> statements;
  statements.push_back({"INSERT OR IGNORE INTO class_members (class_id, user_id, joined_at)"
                        " SELECT 1, u.id, strftime('%s', 'now') FROM users u WHERE u.user_name LIKE 'bench%'"
                        " AND u.id NOT IN (SELECT user_id FROM class_members WHERE class_id = 1)"
                        " ORDER BY u.id LIMIT MAX(0, 30 - (SELECT COUNT(*) FROM class_members WHERE class_id = 1))",
                        {}});
  statements.push_back({kOpenEveryItem, {}});
  return !accounts.empty() && execAll(dbPath, statements);
}

// Eight more copies of every week, task and item of the course (ids and week numbers moved out of
// the way of the originals), each opened by the pupils of class 1.
bool nineTimesTheItems(const std::string& dbPath) {
  std::vector<std::pair<std::string, std::vector<long long>>> statements;
  for (long long k = 1; k <= 8; ++k) {
    statements.push_back({"INSERT INTO plan_weeks (plan_id, week_index, name, teaching_content, teaching_result,"
                          " textbook_unit_id) SELECT plan_id, week_index + 100 * ?, name, teaching_content,"
                          " teaching_result, textbook_unit_id FROM plan_weeks WHERE week_index < 100",
                          {k}});
    statements.push_back({"INSERT INTO teaching_tasks (id, plan_id, week_index, sort, name, level, type, textbook_unit_id)"
                          " SELECT id + 100000 * ?, plan_id, week_index + 100 * ?, sort, name, level, type,"
                          " textbook_unit_id FROM teaching_tasks WHERE id < 100000",
                          {k, k}});
    statements.push_back({"INSERT INTO teaching_task_items (id, teaching_task_id, textbook_unit_id, knowledge_module,"
                          " sort, name, content) SELECT id + 10000000 * ?, teaching_task_id + 100000 * ?,"
                          " textbook_unit_id, knowledge_module, sort, name, content FROM teaching_task_items"
                          " WHERE id < 10000000",
                          {k, k}});
  }
  statements.push_back({kOpenEveryItem, {}});
  return execAll(dbPath, statements);
}

long long countOf(const std::string& dbPath, const char* sql) {
  sqlite3* db = nullptr;
  long long n = -1;
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      n = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return n;
}

// The two lists for a class of 30 who opened every item, at the sample course and at nine times
// its items: medians and their ratio (goal: each under 50 ms, ratio under 2).
bool classOfThirty(const ServerProcess& server, const std::vector<Account>& accounts) {
  if (!fillTheClass(server.dbPath(), accounts)) return false;
  FootPrintLists lists(server.port());
  if (!lists.ready()) return false;
  const long long pupils = countOf(server.dbPath(), "SELECT COUNT(*) FROM class_members WHERE class_id = 1");
  const long long items = countOf(server.dbPath(), "SELECT COUNT(*) FROM teaching_task_items");
  lists.time(3, 5);
  const auto [tasksBefore, progressBefore] = lists.time(50, 20);
  std::printf("class of %lld, every item of %lld opened: task list %.3f ms, class progress %.3f ms (median)\n", pupils,
              items, tasksBefore, progressBefore);
  std::fflush(stdout);
  if (!nineTimesTheItems(server.dbPath())) return false;
  const long long more = countOf(server.dbPath(), "SELECT COUNT(*) FROM teaching_task_items");
  const long long prints = countOf(server.dbPath(), "SELECT COUNT(*) FROM footprints");
  lists.time(3, 5);
  const auto [tasksAfter, progressAfter] = lists.time(50, 20);
  std::printf("class of %lld, every item opened (%lld foot-prints at the end)\n", pupils, prints);
  std::printf("course items %-14s %10s %10s %7s\n", "list (median ms)", ("at " + std::to_string(items)).c_str(),
              ("at " + std::to_string(more)).c_str(), "ratio");
  std::printf("course items %-14s %10.3f %10.3f %7.2f\n", "task list", tasksBefore, tasksAfter, tasksAfter / tasksBefore);
  std::printf("course items %-14s %10.3f %10.3f %7.2f\n", "class progress", progressBefore, progressAfter,
              progressAfter / progressBefore);
  std::fflush(stdout);
  return tasksBefore > 0 && progressBefore > 0 && tasksAfter > 0 && progressAfter > 0;
}

long long fileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

// Empties the server's write-ahead log from outside: checkpoints that copy it into the database
// and cut it to nothing, tried for up to 10 seconds while a reader still holds it. Returns the
// log's size afterwards.
long long emptyTheLog(const ServerProcess& server) {
  const std::string wal = server.dbPath() + "-wal";
  sqlite3* db = nullptr;
  if (sqlite3_open(server.dbPath().c_str(), &db) != SQLITE_OK) {
    std::fprintf(stderr, "kp-bench-server-load: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    return fileSize(wal);
  }
  sqlite3_busy_timeout(db, 2000);
  const auto start = Clock::now();
  int rc = SQLITE_OK;
  while (std::chrono::duration<double>(Clock::now() - start).count() < 10) {
    rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc == SQLITE_OK && fileSize(wal) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (rc != SQLITE_OK) std::fprintf(stderr, "kp-bench-server-load: checkpoint: %s\n", sqlite3_errmsg(db));
  sqlite3_close(db);
  return fileSize(wal);
}

// Tests taken without a pause by `o.walClients` pupils for `o.walSeconds`, from an empty log, as a
// pupil takes one: a new attempt handed out, each of its questions answered, the attempt submitted
// (every step writes new rows). The log's size at its largest (sampled every 50 ms), at the end,
// and 1, 2 and 5 seconds after; the rows the tests added.
void walUnderSteadyWrites(const ServerProcess& server, const Options& o, const std::vector<Account>& accounts) {
  const std::string wal = server.dbPath() + "-wal";
  const char* const kRows =
      "SELECT (SELECT COUNT(*) FROM exam_attempts) + (SELECT COUNT(*) FROM exam_attempt_questions)"
      " + (SELECT COUNT(*) FROM exam_answers)";
  const long long rowsBefore = countOf(server.dbPath(), kRows);
  const long long before = emptyTheLog(server);
  std::atomic<bool> stop{false};
  std::atomic<long> writes{0}, failures{0}, tests{0};
  std::vector<std::thread> writers;
  for (int i = 0; i < o.walClients && i < static_cast<int>(accounts.size()); ++i) {
    writers.emplace_back([&, i] {
      BenchClient c(server.port(), i, accounts[static_cast<std::size_t>(i)]);
      Samples s;
      c.token(s);
      c.login(s);
      while (!stop) {
        const std::size_t questions = c.handOutNew(s);
        ++writes;
        if (questions == 0) {
          ++failures;
          continue;
        }
        for (std::size_t n = 0; n < questions && !stop; ++n) {
          if (!c.write2(s)) ++failures;
          ++writes;
        }
        if (!c.submit(s)) ++failures;
        ++writes;
        ++tests;
      }
    });
  }
  long long largest = before;
  const auto start = Clock::now();
  while (std::chrono::duration<double>(Clock::now() - start).count() < o.walSeconds) {
    largest = std::max(largest, fileSize(wal));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  stop = true;
  for (auto& t : writers) t.join();
  const long long atEnd = fileSize(wal);
  largest = std::max(largest, atEnd);
  long long after[3];
  const int waits[3] = {1, 2, 5};
  const auto stopped = Clock::now();
  for (int k = 0; k < 3; ++k) {
    std::this_thread::sleep_until(stopped + std::chrono::seconds(waits[k]));
    after[k] = fileSize(wal);
  }
  const long long rowsAfter = countOf(server.dbPath(), kRows);
  const double mb = 1024.0 * 1024.0;
  std::printf("write-ahead log: %.1f MB at the start (emptied), %.0f s of tests by %d pupil(s) (%ld tests, %ld writes,"
              " %ld failed, %lld new rows); largest %.1f MB, at the end %.1f MB, 1 s later %.1f MB, 2 s later %.1f MB,"
              " 5 s later %.1f MB\n",
              before / mb, o.walSeconds, o.walClients, tests.load(), writes.load(), failures.load(),
              rowsAfter - rowsBefore, largest / mb, atEnd / mb, after[0] / mb, after[1] / mb, after[2] / mb);
  std::fflush(stdout);
}

enum class Phase { Rounds, Reads, Writes, Mix, RealLogIns };

// Per client count: the mix's 99th percentile; over the run: failed writes.
std::map<int, double> gMixP99;
long gWriteFailures = 0;
long gWrites = 0;

double percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
  return v[i];
}

void runPhase(int port, int clients, Phase phase, const Options& o, const std::vector<Account>& accounts) {
  std::vector<Samples> perClient(static_cast<std::size_t>(clients));
  std::vector<std::unique_ptr<BenchClient>> bench;
  for (int i = 0; i < clients; ++i) bench.push_back(std::make_unique<BenchClient>(port, i, accounts[i]));
  // Reads, writes and the mix start logged in; the log-in is not counted.
  if (phase != Phase::Rounds && phase != Phase::RealLogIns) {
    std::vector<std::thread> setup;
    for (int i = 0; i < clients; ++i) {
      setup.emplace_back([&, i] {
        Samples ignored;
        bench[i]->token(ignored);
        bench[i]->login(ignored);
      });
    }
    for (auto& t : setup) t.join();
  }
  std::atomic<bool> go{false};
  const auto started = Clock::now();
  const auto deadline = started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      auto& c = *bench[i];
      auto& s = perClient[i];
      int made = 0;
      for (int round = 1; made < o.budget && Clock::now() < deadline; ++round) {
        switch (phase) {
          case Phase::Rounds:
            c.token(s), c.login(s), c.read1(s), c.read2(s), c.write1(s), c.write2(s);
            made += 6;
            break;
          case Phase::Reads:
            c.read1(s), c.read2(s);
            made += 2;
            break;
          case Phase::Writes:
            c.write1(s), c.write2(s);
            made += 2;
            break;
          case Phase::Mix:
            if (round % 10 == 0) c.token(s), c.login(s), made += 2;
            c.plan(s), c.handOut(s), c.write2(s), c.write2(s), c.submit(s), c.errorBook(s);
            made += 6;
            break;
          case Phase::RealLogIns:
            c.token(s), c.login(s);
            made += 2;
            break;
        }
      }
    });
  }
  go = true;
  for (auto& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
  Samples all;
  for (auto& s : perClient) all.merge(s);
  const char* name = phase == Phase::Rounds   ? "rounds"
                     : phase == Phase::Reads  ? "reads"
                     : phase == Phase::Writes ? "writes"
                     : phase == Phase::Mix    ? "mix"
                                              : "real";
  for (int k = 0; k < kKinds; ++k) {
    if (!isWrite(k)) continue;
    gWrites += static_cast<long>(all.ms[k].size());
    gWriteFailures += all.failures[k];
  }
  long total = 0;
  std::vector<double> everything;
  for (int k = 0; k < kKinds; ++k) {
    if (all.ms[k].empty()) continue;
    total += static_cast<long>(all.ms[k].size());
    everything.insert(everything.end(), all.ms[k].begin(), all.ms[k].end());
    std::printf("%7d  %-6s  %-15s %7zu %9.1f %8.2f %8.2f %7ld\n", clients, name, kKindNames[k], all.ms[k].size(),
                static_cast<double>(all.ms[k].size()) / elapsed, percentile(all.ms[k], 0.50),
                percentile(all.ms[k], 0.99), all.failures[k]);
  }
  const double p99 = percentile(everything, 0.99);
  if (phase == Phase::Mix) gMixP99[clients] = p99;
  std::printf("%7d  %-6s  %-15s %7ld %9.1f %8.2f %8.2f   (%.1f s)\n", clients, name, "all", total,
              static_cast<double>(total) / elapsed, percentile(everything, 0.50), p99, elapsed);
  std::fflush(stdout);
}

// The cost of the password hash a log-in of `userName` checks on the server's database.
long long hashIterations(const std::string& dbPath, const std::string& userName) {
  const std::string sql = "SELECT password_iterations FROM users WHERE user_name = '" + userName + "'";
  return countOf(dbPath, sql.c_str());
}

// Log-ins on a server without test hooks, whose sample pupil's password is hashed as in a real
// run: for each client count, every client takes a token and logs in over and over.
bool realLogIns(const Options& o) {
  ServerProcess server(o, false);
  if (server.port() <= 0) return false;
  const long long iterations = hashIterations(server.dbPath(), "xiaoming");
  std::printf("real log-ins: a server without test hooks on 127.0.0.1:%d, the sample pupil's password hashed with"
              " %lld iterations\n",
              server.port(), iterations);
  const int most = *std::max_element(o.clients.begin(), o.clients.end());
  Account pupil{"13800000001", "xiaoming", "", "123456"};
  const std::vector<Account> accounts(static_cast<std::size_t>(most), pupil);
  for (int clients : o.clients) runPhase(server.port(), clients, Phase::RealLogIns, o, accounts);
  return iterations > 0;
}

std::vector<int> parseCounts(const std::string& text) {
  std::vector<int> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    const int n = std::atoi(item.c_str());
    if (n > 0 && n <= 1024) out.push_back(n);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
#ifdef KP_DEMO_API_PATH
  o.server = KP_DEMO_API_PATH;
#endif
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--server" && hasValue) {
      o.server = argv[++i];
    } else if (arg == "--clients" && hasValue) {
      o.clients = parseCounts(argv[++i]);
    } else if (arg == "--seconds" && hasValue) {
      o.seconds = std::clamp(std::atof(argv[++i]), 0.5, 60.0);
    } else if (arg == "--budget" && hasValue) {
      o.budget = std::clamp(std::atoi(argv[++i]), 6, 100000);
    } else if (arg == "--footprints" && hasValue) {
      o.footPrints = std::clamp(std::atoi(argv[++i]), 0, 10000000);
    } else if (arg == "--wal-seconds" && hasValue) {
      o.walSeconds = std::clamp(std::atof(argv[++i]), 0.0, 600.0);
    } else if (arg == "--wal-clients" && hasValue) {
      o.walClients = std::clamp(std::atoi(argv[++i]), 1, 64);
    } else if (arg == "--server-args" && hasValue) {
      std::stringstream in(argv[++i]);
      std::string word;
      while (in >> word) o.serverArgs.push_back(word);
    } else {
      std::fprintf(stderr,
                   "usage: kp-bench-server-load [--server PATH] [--clients 1,8,32,128] [--seconds S] "
                   "[--budget N] [--footprints N] [--wal-seconds S] [--wal-clients N] [--server-args \"ARGS\"]\n");
      return 2;
    }
  }
  if (o.server.empty()) {
    std::fprintf(stderr, "kp-bench-server-load: no server given (--server PATH)\n");
    return 2;
  }
  if (!Settings::shared().load(Settings::defaultPath())) {
    std::fprintf(stderr, "kp-bench-server-load: cannot read settings %s\n", Settings::defaultPath().c_str());
    return 1;
  }
  ServerProcess server(o);
  if (server.port() <= 0) {
    std::fprintf(stderr, "kp-bench-server-load: the server did not start\n");
    return 1;
  }
  std::printf("server %s on 127.0.0.1:%d, %u hardware threads, at most %.1f s and %d requests per client and phase\n",
              o.server.c_str(), server.port(), std::thread::hardware_concurrency(), o.seconds, o.budget);
  std::printf("%7s  %-6s  %-15s %7s %9s %8s %8s %7s\n", "clients", "phase", "kind", "n", "req/s", "p50 ms",
              "p99 ms", "failed");
  // One pupil per client (and enough to fill a class of 30), registered a few at a time.
  const int most = std::max({*std::max_element(o.clients.begin(), o.clients.end()), 30, o.walClients});
  std::vector<Account> accounts(static_cast<std::size_t>(most));
  std::atomic<int> next{0}, registered{0};
  std::vector<std::thread> registering;
  for (int t = 0; t < 8; ++t) {
    registering.emplace_back([&] {
      for (int i = next++; i < most; i = next++) {
        char mobile[32];
        std::snprintf(mobile, sizeof mobile, "1370000%04d", i);
        BenchClient c(server.port(), i, Account{mobile, "bench" + std::to_string(i), ""});
        if (c.registerAccount()) {
          accounts[static_cast<std::size_t>(i)] = c.account();
          ++registered;
        }
      }
    });
  }
  for (auto& t : registering) t.join();
  if (registered != most) {
    std::fprintf(stderr, "kp-bench-server-load: only %d of %d pupils could be registered\n", registered.load(), most);
    return 1;
  }
  std::printf("log-ins of these phases check passwords hashed with %lld iterations (the test hooks' cost);"
              " phase \"real\" at the end, with a real run's cost\n",
              hashIterations(server.dbPath(), accounts.front().userName));
  if (!footPrintRatio(server, o.footPrints)) {
    std::fprintf(stderr, "kp-bench-server-load: the foot-print lists could not be timed\n");
    return 1;
  }
  if (o.walSeconds > 0) walUnderSteadyWrites(server, o, accounts);
  for (int clients : o.clients) {
    runPhase(server.port(), clients, Phase::Rounds, o, accounts);
    runPhase(server.port(), clients, Phase::Reads, o, accounts);
    runPhase(server.port(), clients, Phase::Writes, o, accounts);
    runPhase(server.port(), clients, Phase::Mix, o, accounts);
  }
  // Last, as it makes the course nine times as large.
  if (!classOfThirty(server, accounts)) {
    std::fprintf(stderr, "kp-bench-server-load: the lists of a class of 30 could not be timed\n");
    return 1;
  }
  if (!realLogIns(o)) {
    std::fprintf(stderr, "kp-bench-server-load: the real log-ins could not be timed\n");
    return 1;
  }
  for (const auto& [clients, p99] : gMixP99) std::printf("mix p99 at %d clients: %.1f ms\n", clients, p99);
  std::printf("writes failed: %ld of %ld\n", gWriteFailures, gWrites);
  return gWriteFailures == 0 ? 0 : 3;
}
