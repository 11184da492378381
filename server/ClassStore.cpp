/*
 * Checks users' roles and class membership, builds picture and QR URLs, and runs the challenge
 * flow between classmates. handOutChallenge validates a request either to issue a challenge (kind
 * "1") or to answer one. It then reuses the caller's unsubmitted attempt, or creates the paper,
 * the attempt and a `challenge_attempts` link in one transaction. When the attempt is submitted,
 * challengeAttemptSubmitted claims that link once through its `done` flag. It then records a new
 * open challenge or decides the answered one. dropImpossibleChallenge and endChallengesOf set
 * `done` on pending links whose pupils have left, so their submission settles nothing.
 */
#include "ClassStore.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "Examination.h"

namespace ClassStore {

namespace {

const char* const kChallengerLeft = "发起挑战的同学已不在这个班级，挑战不能进行";

// user_type must equal the given text exactly.
bool hasType(Database& db, long long userId, const char* type) {
  return db.queryOne("SELECT 1 FROM users WHERE id = ? AND user_type = ?", {userId, std::string(type)}).has_value();
}

long long num(const Value& row, const char* key) { return longLongValue(valueFor(row, key)); }

// Whether `a` and `b` are two pupils of the class, as a challenge between them needs.
bool bothMembers(Database& db, long long classId, long long a, long long b) {
  // The join with classes makes a dissolved class count 0. For example, if a is a member and b is
  // not, the count is 1 and the result is false; a == b is refused before querying. COUNT always
  // yields one row, so the dereference holds.
  return a != b && num(*db.queryOne("SELECT COUNT(*) AS n FROM class_members m JOIN classes c ON c.id = m.class_id"
                                    " WHERE m.class_id = ? AND m.user_id IN (?, ?)",
                                    {classId, a, b}),
                       "n") == 2;
}

// Whether the challenge an attempt's link (a challenge_attempts row joined with its attempt's
// user_id) stands for can still be made or decided.
bool stillPossible(Database& db, const Value& link) {
  // Kind 1 (issue): the issuer (user_id) and the addressee must both still be members. Kind 3
  // (answer): the challenge must still be open, and its issuer and the answering user must both be
  // members.
  if (num(link, "kind") == 1) return bothMembers(db, num(link, "class_id"), num(link, "user_id"), num(link, "to_user_id"));
  auto challenge = db.queryOne("SELECT class_id, student_id FROM challenges WHERE id = ? AND state = 0",
                               {num(link, "challenge_id")});
  return challenge && bothMembers(db, num(*challenge, "class_id"), num(*challenge, "student_id"), num(link, "user_id"));
}

}  // namespace

bool isTeacher(Database& db, long long userId) { return hasType(db, userId, "Teacher"); }
bool isPupil(Database& db, long long userId) { return hasType(db, userId, "Student"); }

// Returns the parsed id only when the text parses and the class is taught by this teacher;
// otherwise nullopt.
std::optional<long long> ownClass(Database& db, long long teacherId, const std::string& classIdText) {
  auto id = parseId(classIdText);
  if (!id || !db.queryOne("SELECT 1 FROM classes WHERE id = ? AND teacher_id = ?", {*id, teacherId})) return std::nullopt;
  return id;
}

std::optional<long long> memberClass(Database& db, long long pupilId, const std::string& classIdText) {
  auto id = parseId(classIdText);
  if (!id || !db.queryOne("SELECT 1 FROM class_members WHERE class_id = ? AND user_id = ?", {*id, pupilId})) {
    return std::nullopt;
  }
  return id;
}

// Null or any non-string gives null. An empty or all-space path gives null too, which also keeps
// front() off an empty string. Text not starting with '/' is returned as is.
// "/media/avatar/a3.png" becomes baseUrl() + "/media/avatar/a3.png".
Value avatarUrl(const ApiRequest& req, const Value& path) {
  if (!path.is_string()) return nullptr;
  const std::string p = path.get<std::string>();
  // A blank picture marks a user who has none (the user step fills only empty ones).
  if (p.find_first_not_of(' ') == std::string::npos) return nullptr;
  if (p.front() != '/') return p;
  return req.baseUrl() + p;
}

// Built from the class id alone; nothing checks that the image exists.
std::string qrUrl(const ApiRequest& req, long long classId) {
  return req.baseUrl() + "/media/classqr/" + std::to_string(classId) + ".png";
}

// Falls back to user_name when nick_name is empty or absent.
std::string displayName(const Value& userRow) {
  std::string name = stringValue(valueFor(userRow, "nick_name"));
  if (name.empty()) name = stringValue(valueFor(userRow, "user_name"));
  return name;
}

Reply handOutChallenge(Database& db, const ApiRequest& req, const std::string& kind,
                       const Examination::DailyAttempts& quota) {
  long long classId = 0, toUser = 0, taskId = 0;
  std::optional<long long> challengeId;
  // Only "1" issues a challenge; any other kind is handled as answering an existing challenge.
  if (kind == "1") {
    auto cls = memberClass(db, req.userId, Examination::field(req, "ClassId"));
    if (!cls) return Reply::fail("你不在这个班级");
    auto opponent = parseId(Examination::field(req, "ToUserId"));
    if (!opponent) return Reply::fail("请选择挑战的同学");
    // Refuses challenging oneself and any opponent outside the caller's class.
    if (*opponent == req.userId || !memberClass(db, *opponent, std::to_string(*cls))) {
      return Reply::fail("只能挑战本班的同学");
    }
    auto task = parseId(Examination::field(req, "TeachingTaskId"));
    // Only tasks of type 1 can be challenged.
    if (!task || !db.queryOne("SELECT 1 FROM teaching_tasks WHERE id = ? AND type = 1", {*task})) {
      return Reply::fail("这个任务没有习题");
    }
    classId = *cls;
    toUser = *opponent;
    taskId = *task;
  } else {
    auto id = parseId(Examination::field(req, "ChallengeId"));
    // The row is found only when the caller is the challenge's addressee (challenger_id).
    auto row = id ? db.queryOne(
                        "SELECT class_id, student_id, teaching_task_id, state FROM challenges WHERE id = ? AND challenger_id = ?",
                        {*id, req.userId})
                  : std::nullopt;
    if (!row) return Reply::fail("没有找到这个挑战");
    // A state other than 0 means the challenge is already decided.
    if (num(*row, "state") != 0) return Reply::fail("这个挑战已经完成");
    if (!memberClass(db, req.userId, std::to_string(num(*row, "class_id")))) return Reply::fail("你不在这个班级");
    // The issuer must still be in the class, or the challenge could never be settled.
    if (!bothMembers(db, num(*row, "class_id"), num(*row, "student_id"), req.userId)) {
      return Reply::fail(kChallengerLeft);
    }
    challengeId = id;
    classId = num(*row, "class_id");
    taskId = num(*row, "teaching_task_id");
  }
  // An unfinished attempt for the same opponent or challenge is handed out again.
  auto openAttempt = [&]() -> std::optional<long long> {
    auto open = kind == "1"
                    ? db.queryOne(
                          "SELECT a.id FROM exam_attempts a JOIN challenge_attempts c ON c.attempt_id = a.id"
                          " WHERE a.user_id = ? AND a.submitted = 0 AND c.kind = 1 AND c.class_id = ?"
                          " AND c.to_user_id = ? AND c.teaching_task_id = ? ORDER BY a.id DESC LIMIT 1",
                          {req.userId, classId, toUser, taskId})
                    : db.queryOne(
                          "SELECT a.id FROM exam_attempts a JOIN challenge_attempts c ON c.attempt_id = a.id"
                          " WHERE a.user_id = ? AND a.submitted = 0 AND c.kind = 3 AND c.challenge_id = ?"
                          " ORDER BY a.id DESC LIMIT 1",
                          {req.userId, *challengeId});
    if (!open) return std::nullopt;
    return num(*open, "id");
  };
  // A reused attempt skips the transaction and the daily quota check.
  std::optional<long long> attempt = openAttempt();
  if (!attempt) {
    // The task's paper (made the first time), the attempt and its link to the challenge: one commit.
    db.transaction([&] {
      // Checking again inside the transaction keeps a second concurrent request from creating a
      // duplicate attempt after the first has committed.
      if ((attempt = openAttempt())) return;
      // Challenge papers have kind 17 and are keyed by the task id as text; a missing paper is
      // made on demand.
      auto paper = db.queryOne("SELECT * FROM exam_papers WHERE kind = 17 AND key_task = ?", {std::to_string(taskId)});
      if (!paper) paper = Examination::paperMadeOnDemand(db, "17", std::to_string(taskId));
      // No paper leaves `attempt` empty, which ends in "暂无试题".
      if (!paper) return;
      // Only a newly created attempt is checked against the caller's daily quota.
      Examination::checkDailyAttempts(db, req.userId, quota);
      attempt = Examination::newAttempt(db, req.userId, num(*paper, "id"), kind == "1" ? 1 : 3);
      // Built one by one: GCC 12 at -O3 takes the temporaries of a braced list of conditionals
      // for uninitialised strings.
      SqlParams params{*attempt, kind == "1" ? 1LL : 3LL, classId};
      if (toUser)
        params.emplace_back(toUser);
      else
        params.emplace_back(nullptr);
      params.emplace_back(taskId);
      if (challengeId)
        params.emplace_back(*challengeId);
      else
        params.emplace_back(nullptr);
      db.run(
          "INSERT INTO challenge_attempts (attempt_id, kind, class_id, to_user_id, teaching_task_id, challenge_id)"
          " VALUES (?, ?, ?, ?, ?, ?)",
          params);
    });
  }
  if (!attempt) return Reply::fail("暂无试题");
  return Reply::ok(Examination::testObject(db, req, *attempt));
}

void challengeAttemptSubmitted(Database& db, long long attemptId, long long now) {
  db.transaction([&] {
    // Settled once: the first write claims the link, so a second call finds nothing to do.
    if (db.run("UPDATE challenge_attempts SET done = 1 WHERE attempt_id = ? AND done = 0 AND EXISTS"
               " (SELECT 1 FROM exam_attempts WHERE id = ? AND submitted = 1)",
               {attemptId, attemptId}) == 0) {
      return;
    }
    // The row exists because the update above just matched it.
    const Value link = *db.queryOne(
        "SELECT c.*, a.user_id, a.score FROM challenge_attempts c JOIN exam_attempts a ON a.id = c.attempt_id"
        " WHERE c.attempt_id = ?",
        {attemptId});
    // A challenge one of whose pupils has left the class (or a class dissolved) is plain practice.
    if (!stillPossible(db, link)) return;
    const double score = doubleValue(valueFor(link, "score"));
    if (num(link, "kind") == 1) {
      // Issuing creates an open challenge carrying only the issuer's score; user_id is the issuer
      // and to_user_id the addressee.
      db.run(
          "INSERT INTO challenges (class_id, student_id, challenger_id, teaching_task_id, student_score, state,"
          " created_at) VALUES (?, ?, ?, ?, ?, 0, ?)",
          {num(link, "class_id"), num(link, "user_id"), num(link, "to_user_id"), num(link, "teaching_task_id"), score,
           now});
    } else {
      // The state = 0 guard leaves a challenge that is already decided unchanged.
      db.run("UPDATE challenges SET challenger_score = ?, state = 2 WHERE id = ? AND state = 0",
             {score, num(link, "challenge_id")});
    }
  });
}

void dropImpossibleChallenge(Database& db, long long attemptId) {
  auto link = db.queryOne(
      "SELECT c.*, a.user_id FROM challenge_attempts c JOIN exam_attempts a ON a.id = c.attempt_id"
      " WHERE c.attempt_id = ? AND c.done = 0",
      {attemptId});
  // Marking it done means its later submission settles nothing. A missing link, or one still
  // possible, is left alone.
  if (link && !stillPossible(db, *link)) db.run("UPDATE challenge_attempts SET done = 1 WHERE attempt_id = ?", {attemptId});
}

void endChallengesOf(Database& db, long long classId, long long pupilId) {
  // When a pupil leaves a class, every pending link in that class where the pupil is the
  // addressee, the attempting user, or the issuer of the challenge being answered is closed.
  db.run(
      "UPDATE challenge_attempts SET done = 1 WHERE class_id = ? AND done = 0 AND (to_user_id = ?"
      " OR attempt_id IN (SELECT id FROM exam_attempts WHERE user_id = ?)"
      " OR challenge_id IN (SELECT id FROM challenges WHERE student_id = ?))",
      {classId, pupilId, pupilId, pupilId});
}

}  // namespace ClassStore
