// "/Examination/...": handing out tests (ET), storing each answer as it is given, submitting and
// scoring an attempt, and the scored result with its wrong questions per knowledge point. Every
// attempt and question id is looked up for the user of the request's token.
#include <map>
#include <set>

#include "ClassStore.h"
#include "ErrorBook.h"
#include "Examination.h"
#include "PngWriter.h"
#include "Routes.h"
#include "TextBookCourse.h"
#include "TextBookTaskItems.h"
#include "KpZJudging.h"

namespace {

using Examination::field;
using Examination::parseId;

long long num(const Value& row, const char* key) { return longLongValue(valueFor(row, key)); }

const char* const kAlreadySubmitted = "这次练习已经提交，不能再作答";

std::optional<Value> attemptOfUser(Database& db, long long userId, const std::string& idText) {
  const auto id = parseId(idText);
  if (!id) return std::nullopt;
  return db.queryOne(
      "SELECT a.*, p.judging FROM exam_attempts a JOIN exam_papers p ON p.id = a.paper_id"
      " WHERE a.id = ? AND a.user_id = ?",
      {*id, userId});
}

// The paper an exam kind asks for, by the keys the app sends with that kind.
std::optional<Value> paperFor(Database& db, const ApiRequest& req, const std::string& kind) {
  const char* byKind = nullptr;
  SqlParams params;
  if (kind == "9") {
    byKind = "SELECT * FROM exam_papers WHERE kind = 9 AND key_week = ? AND key_plan = ?";
    params = {field(req, "WeekIndex"), field(req, "TeachingPlanId")};
  } else if (kind == "5") {
    byKind = "SELECT * FROM exam_papers WHERE kind = 5 AND key_item = ?";
    params = {field(req, "TeachingTaskItemId")};
  } else if (kind == "17" || kind == "1") {
    // A challenge plays the direct exercise of its task.
    byKind = "SELECT * FROM exam_papers WHERE kind = 17 AND key_task = ?";
    params = {field(req, "TeachingTaskId")};
  } else if (kind == "7") {
    byKind = "SELECT * FROM exam_papers WHERE kind = 7 AND key_point = ?";
    params = {field(req, "KnowledgePointCategory")};
  } else if (kind == "11") {
    byKind = "SELECT * FROM exam_papers WHERE kind = 11 AND key_point = ? AND key_question = ?";
    params = {field(req, "KnowledgePointCategory"), field(req, "QuestionId")};
  } else if (kind == "13") {
    byKind = "SELECT * FROM exam_papers WHERE kind = 13 AND key_freiarbeit = ?";
    params = {field(req, "FreiarbeitId")};
  }
  if (!byKind) return std::nullopt;
  for (const auto& p : params) {
    if (std::get<std::string>(p).empty()) return std::nullopt;
  }
  return db.queryOne(byKind, params);
}

// The attempt a hand-out of `kind` answers with when nothing need be made: the open one of its
// paper, or a weekly test once taken.
std::optional<long long> attemptToResume(Database& db, const ApiRequest& req, const std::string& kind,
                                         const Value& paper) {
  const long long paperId = num(paper, "id");
  auto open = db.queryOne(
      "SELECT id FROM exam_attempts WHERE user_id = ? AND paper_id = ? AND submitted = 0 AND kind = ?"
      " ORDER BY id DESC LIMIT 1",
      {req.userId, paperId, longLongValue(Value(kind))});
  if (open) return num(*open, "id");
  if (kind == "9") {
    // A weekly test is taken once; afterwards it is shown for browsing.
    auto done = db.queryOne(
        "SELECT id FROM exam_attempts WHERE user_id = ? AND paper_id = ? AND submitted = 1 ORDER BY id DESC LIMIT 1",
        {req.userId, paperId});
    if (done) return num(*done, "id");
  }
  return std::nullopt;
}

// Why the weekly test of the plan's week is not the user's to take: the plan must be that of one of
// the user's own textbooks or classes, and the week open under one of them.
std::optional<std::string> weeklyTestRefusal(Database& db, long long userId, const std::string& planText,
                                              const std::string& weekText) {
  const auto plan = parseId(planText);
  const auto week = parseId(weekText);
  bool ofUser = false;
  for (const auto& owner : TextBookCourse::owners(db, userId)) {
    if (!plan || !week || owner.planId != *plan) continue;
    ofUser = true;
    if (TextBookCourse::weekOpen(db, userId, owner, *week)) return std::nullopt;
  }
  if (!ofUser) return std::string("教学任务不存在");
  return std::string("本周尚未解锁");
}

// Every attempt a hand-out starts counts toward the pupil's attempts of the day.
Reply handOut(Database& db, const ApiRequest& req, const Examination::DailyAttempts& quota) {
  const std::string kind = field(req, "Type");
  if (kind == "15") {
    auto done = attemptOfUser(db, req.userId, field(req, "StudentExaminationId"));
    if (!done) return Reply::fail("没有找到这次练习");
    // A retry not yet submitted is handed out again, so asking again and again makes one attempt.
    const long long paperId = num(*done, "paper_id");
    auto openRetry = [&]() -> std::optional<long long> {
      auto open = db.queryOne(
          "SELECT id FROM exam_attempts WHERE user_id = ? AND paper_id = ? AND kind = 15 AND submitted = 0"
          " ORDER BY id DESC LIMIT 1",
          {req.userId, paperId});
      if (!open) return std::nullopt;
      return num(*open, "id");
    };
    std::optional<long long> retry = openRetry();
    if (!retry) {
      db.transaction([&] {
        retry = openRetry();
        if (retry) return;
        Examination::checkDailyAttempts(db, req.userId, quota);
        retry = Examination::newAttempt(db, req.userId, paperId, 15);
      });
    }
    const long long attempt = *retry;
    if (num(*done, "judging") == static_cast<long long>(Examination::Judging::Passage)) {
      return Reply::ok(Examination::passageObject(db, req, attempt));
    }
    return Reply::ok(Examination::testObject(db, req, attempt));
  }
  if (kind == "1" || kind == "3") return ClassStore::handOutChallenge(db, req, kind, quota);
  if (kind == "5") {
    // An item's paper under the rule of the item itself: the item of a task the pupil may open
    // (the plan of an own textbook in an open week, or a task given to the pupil's class), or a
    // free-study item of an open unit.
    if (field(req, "TeachingTaskItemId").empty()) return Reply::fail("训练项不存在");
    if (auto refusal = TextBookTaskItems::footPrintRefusal(db, req.userId, req.fields)) return Reply::fail(*refusal);
  }
  if (kind == "17") {
    // A task's exercise under the same rule as its items: of the owner named, in an open week.
    std::string refusal;
    if (!TextBookTaskItems::taskOfOwner(db, req.userId, field(req, "TeachingTaskId"),
                                        field(req, "ClassTextBookIdOrMyTextBookId"), refusal)) {
      return Reply::fail(refusal);
    }
  }
  if (kind == "9") {
    if (auto refusal = weeklyTestRefusal(db, req.userId, field(req, "TeachingPlanId"), field(req, "WeekIndex"))) {
      return Reply::fail(*refusal);
    }
  }
  const bool madeOnDemand = kind == "5" || kind == "17";
  auto paper = paperFor(db, req, kind);
  if (!paper && !madeOnDemand) return Reply::fail("暂无试题");
  std::optional<long long> attempt = paper ? attemptToResume(db, req, kind, *paper) : std::nullopt;
  if (!attempt) {
    // The paper (when made on demand) and the attempt with its questions in one commit; looked
    // up again inside, where no other request can make them meanwhile.
    db.transaction([&] {
      paper = paperFor(db, req, kind);
      if (!paper && madeOnDemand) {
        paper = Examination::paperMadeOnDemand(db, kind, field(req, kind == "5" ? "TeachingTaskItemId" : "TeachingTaskId"));
      }
      if (!paper) return;
      attempt = attemptToResume(db, req, kind, *paper);
      if (attempt) return;
      Examination::checkDailyAttempts(db, req.userId, quota);
      attempt = Examination::newAttempt(db, req.userId, num(*paper, "id"), longLongValue(Value(kind)));
    });
  }
  if (!attempt) return Reply::fail("暂无试题");
  return Reply::ok(Examination::testObject(db, req, *attempt));
}

const char* const kAlreadyAnswered = "这道题已经作答";

// A stored answer written as the answer value sends it: the option for a choice, else
// "<option>|<text>" (a blank's text, a chip's blank).
std::string storedAnswerText(const Value& row, bool perOption) {
  const std::string option = std::to_string(num(row, "option_id"));
  return perOption ? option + "|" + stringValue(valueFor(row, "text")) : option;
}

// An answer to the attempt question `aqId` (an open attempt of the user's). The first answer
// given to a question (to each blank, or each chip, of one with several) stands for the attempt:
// the same answer again succeeds without a write, another is refused with the stored one.
Reply storeAnswer(Database& db, const ApiRequest& req, long long aqId) {
  auto q = db.queryOne(
      "SELECT q.id, q.question_type, q.is_drag FROM exam_attempt_questions aq"
      " JOIN exam_questions q ON q.id = aq.question_id WHERE aq.id = ?",
      {aqId});
  if (!q) return Reply::fail("没有找到这道题");
  const auto [answerId, rest] = KpZJudging::splitAnswer(field(req, "questionSubmitAnswerStr", false));
  const auto optionId = parseId(KpZJudging::trimmed(answerId));
  if (!optionId || !db.queryOne("SELECT 1 FROM exam_options WHERE id = ? AND question_id = ?", {*optionId, num(*q, "id")})) {
    return Reply::fail("答案不属于这道题");
  }
  const long long type = num(*q, "question_type");
  const bool drag = num(*q, "is_drag") == 1;
  const bool perOption = drag || type == 3 || type == 15 || type == 9;
  std::string text = rest;
  if (drag && type == 3) {
    // A chip's blank is a number; anything else is no placement.
    const auto blank = parseId(KpZJudging::trimmed(rest));
    if (!blank) return Reply::fail("答案格式不正确");
    text = std::to_string(*blank);
  }
  const std::string slot = perOption ? std::to_string(*optionId) : std::string();
  auto refuse = [&](const Value& stored) {
    return Reply::fail(kAlreadyAnswered, ReplyCode::kConflict, Value{{"MyAnswer", storedAnswerText(stored, perOption)}});
  };
  for (const auto& stored : db.query("SELECT * FROM exam_answers WHERE attempt_question_id = ?", {aqId})) {
    const bool sameSlot = stringValue(valueFor(stored, "slot")) == slot;
    const bool sameText = stringValue(valueFor(stored, "text")) == text;
    if (drag && type == 1) {
      // A sentence's one blank takes one chip.
      if (num(stored, "option_id") != *optionId) return refuse(stored);
      return Reply::ok(nullptr, "保存成功");
    }
    if (sameSlot) {
      if (perOption ? !sameText : num(stored, "option_id") != *optionId) return refuse(stored);
      return Reply::ok(nullptr, "保存成功");
    }
    // A numbered blank takes one chip.
    if (drag && type == 3 && sameText) return refuse(stored);
  }
  db.run("INSERT INTO exam_answers (attempt_question_id, slot, option_id, text) VALUES (?, ?, ?, ?)",
         {aqId, slot, *optionId, text});
  return Reply::ok(nullptr, "保存成功");
}

// Longest answer value and most answers in one value that a request may store.
constexpr std::size_t kMaxAnswerBytes = 8 * 1024;
constexpr std::size_t kMaxAnswerItems = 200;

// A dictation's whole answer sheet in one value: "<question>_<answer>|<typed>" per word, joined by
// ",". The typed text may hold "," and "|" itself, so the value is split only at a "," that
// starts another "<question>_<answer>|" of this attempt.
Reply storeDictationAnswers(Database& db, long long attemptId, const std::string& value) {
  std::map<std::string, std::pair<long long, long long>> known;  // "q_a|" -> (question row, option)
  for (const auto& row : db.query(
           "SELECT aq.id AS aq_id, o.id AS option_id FROM exam_attempt_questions aq"
           " JOIN exam_options o ON o.question_id = aq.question_id WHERE aq.attempt_id = ?",
           {attemptId})) {
    known[std::to_string(num(row, "aq_id")) + "_" + std::to_string(num(row, "option_id")) + "|"] = {
        num(row, "aq_id"), num(row, "option_id")};
  }
  // The known prefix that starts at `at`, if any.
  auto prefixAt = [&](std::size_t at) -> const std::pair<const std::string, std::pair<long long, long long>>* {
    // Ids are short: look for the "|" within a few characters only, so the scan stays linear.
    std::size_t bar = at;
    while (bar < value.size() && bar - at < 40 && value[bar] != '|') ++bar;
    if (bar >= value.size() || value[bar] != '|') return nullptr;
    auto it = known.find(value.substr(at, bar + 1 - at));
    return it == known.end() ? nullptr : &*it;
  };
  struct Item {
    long long question, option;
    std::string text;
  };
  std::vector<Item> items;
  const auto* current = prefixAt(0);
  if (!current) return Reply::fail("答案格式不正确");
  std::size_t textStart = current->first.size();
  for (std::size_t i = textStart; i <= value.size(); ++i) {
    const auto* next = i < value.size() && value[i] == ',' ? prefixAt(i + 1) : nullptr;
    if (i < value.size() && !next) continue;
    items.push_back({current->second.first, current->second.second, value.substr(textStart, i - textStart)});
    if (items.size() > kMaxAnswerItems) return Reply::fail("答案太多");
    if (!next) break;
    current = next;
    textStart = i + 1 + next->first.size();
    i = textStart - 1;
  }
  for (const auto& item : items) {
    db.run("INSERT OR REPLACE INTO exam_answers (attempt_question_id, slot, option_id, text) VALUES (?, ?, ?, ?)",
           {item.question, std::to_string(item.option), item.option, item.text});
  }
  return Reply::ok(nullptr, "保存成功");
}

// "/Examination/ShowStudentExaminationQuestionList" of type "1": the words of a submitted
// dictation with the accepted answer and the answer as typed.
Reply dictationQuestionList(Database& db, const ApiRequest& req) {
  auto attempt = attemptOfUser(db, req.userId, field(req, "StudentExaminationId"));
  if (!attempt || num(*attempt, "submitted") != 1 ||
      num(*attempt, "judging") != static_cast<long long>(Examination::Judging::Dictation)) {
    return Reply::fail("没有找到这次听写");
  }
  return Reply::ok(Examination::testObject(db, req, num(*attempt, "id")));
}

Value pointsOfWrongQuestions(Database& db, long long attemptId, const std::string& onlyPoint, Value* questions) {
  Value points = Value::array();
  std::set<std::string> seen;
  for (const auto& row : db.query(
           "SELECT aq.id, aq.no, aq.is_correct, q.point_id, q.question_type, q.is_drag, p.name, pa.judging"
           " FROM exam_attempt_questions aq JOIN exam_questions q ON q.id = aq.question_id"
           " JOIN exam_attempts a ON a.id = aq.attempt_id JOIN exam_papers pa ON pa.id = a.paper_id"
           " LEFT JOIN exam_points p ON p.id = q.point_id WHERE aq.attempt_id = ? ORDER BY aq.no",
           {attemptId})) {
    const std::string point = stringValue(valueFor(row, "point_id"));
    if (point.empty() || num(row, "is_correct") == 1) continue;
    // A question that cannot be answered on its paper is not wrong.
    if (!Examination::isAnswerable(row, static_cast<Examination::Judging>(num(row, "judging")))) continue;
    if (questions && point == onlyPoint) {
      questions->push_back(
          Value{{"StudentExaminationQuestionId", std::to_string(num(row, "id"))}, {"No", num(row, "no")}});
    }
    if (seen.insert(point).second) {
      points.push_back(Value{{"KnowledgePointCategoryId", point},
                             {"KnowledgePointCategoryName", stringValue(valueFor(row, "name"))}});
    }
  }
  return points;
}

// Pictures of the sample questions: plain coloured squares with a darker frame.
std::string samplePicture(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const int size = 120;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(size * size * 4));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const bool edge = x < 4 || y < 4 || x >= size - 4 || y >= size - 4;
      const std::size_t i = static_cast<std::size_t>((y * size + x) * 4);
      px[i] = edge ? r / 2 : r;
      px[i + 1] = edge ? g / 2 : g;
      px[i + 2] = edge ? b / 2 : b;
      px[i + 3] = 255;
    }
  }
  return PngWriter::rgba(size, size, px);
}

}  // namespace

void registerErrorBookPaths(Api& api);

void registerExaminationRoutes(Api& api) {
  registerErrorBookPaths(api);
  api.get("/Examination/ET", Access::User, [&api](ApiRequest& req) {
    auto& ctx = api.context();
    try {
      return handOut(ctx.db(), req, {ctx.options().attemptsPerPupilPerDay, ctx.dayStart()});
    } catch (const Examination::TooManyAttempts&) {
      return Reply::fail(Examination::kTooManyAttempts);
    }
  });

  api.postWrite("/Examination/SubmitStudentExaminationQuestion", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    const std::string value = field(req, "questionSubmitAnswerStr", false);
    if (value.size() > kMaxAnswerBytes) return Reply::fail("答案太长");
    const auto aqId = parseId(field(req, "studentExaminationQuestionId"));
    if (!aqId) return Reply::fail("缺少题目编号");
    // The attempt is looked up where no submit can close it before the answer is stored.
    return inTransaction(db, [&] {
      auto attempt = db.queryOne(
          "SELECT a.id, a.submitted, p.judging FROM exam_attempt_questions aq JOIN exam_attempts a ON a.id = aq.attempt_id"
          " JOIN exam_papers p ON p.id = a.paper_id WHERE aq.id = ? AND a.user_id = ?",
          {*aqId, req.userId});
      if (!attempt) return Reply::fail("没有找到这道题");
      if (num(*attempt, "submitted") != 0) return Reply::fail(kAlreadySubmitted);
      ClassStore::dropImpossibleChallenge(db, num(*attempt, "id"));
      if (num(*attempt, "judging") == static_cast<long long>(Examination::Judging::Dictation)) {
        return storeDictationAnswers(db, num(*attempt, "id"), value);
      }
      return storeAnswer(db, req, *aqId);
    });
  });

  api.postWrite("/Examination/SubmitStudentExamination", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    auto attempt = attemptOfUser(db, req.userId, field(req, "studentExaminationId"));
    if (!attempt) return Reply::fail("没有找到这次练习");
    // A repeat submit answers as the first did, so a lost reply never locks the pupil out; only
    // the submit that closes the attempt scores it and settles its challenge, all in one commit.
    const long long id = num(*attempt, "id"), now = api.context().now();
    db.transaction([&] {
      if (!Examination::submit(db, id, now)) return;
      ClassStore::challengeAttemptSubmitted(db, id, now);
      api.context().submitHold().pauseHere();
    });
    return Reply::ok(std::to_string(id), "提交成功");
  });

  api.post("/Examination/ShowSubmitStudentExamination", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    auto attempt = attemptOfUser(db, req.userId, field(req, "studentExaminationId"));
    if (!attempt || num(*attempt, "submitted") != 1) return Reply::fail("没有找到这次练习的成绩");
    const long long id = num(*attempt, "id");
    auto user = db.queryOne("SELECT nick_name, user_name FROM users WHERE id = ?", {req.userId});
    std::string name = user ? stringValue(valueFor(*user, "nick_name")) : std::string();
    if (name.empty() && user) name = stringValue(valueFor(*user, "user_name"));
    Value numbers = Value::array();
    for (const auto& row : db.query("SELECT id, no FROM exam_attempt_questions WHERE attempt_id = ? ORDER BY no", {id})) {
      numbers.push_back(Value{{"StudentExaminationQuestionId", std::to_string(num(row, "id"))}, {"No", num(row, "no")}});
    }
    return Reply::ok(Value{{"StudentExaminationId", std::to_string(id)},
                           {"StudentId", std::to_string(req.userId)},
                           {"StudentName", name},
                           {"Score", doubleValue(valueFor(*attempt, "score"))},
                           {"CreatedDateTime", Formats::dateText(num(*attempt, "created_at"))},
                           {"questionKnowledgePointCategoryList", pointsOfWrongQuestions(db, id, "", nullptr)},
                           {"ExaminationQuestionModel", Value{{"studentExaminationQuestionList", numbers}}}});
  });

  api.post("/Examination/ShowStudentExaminationQuestionList", Access::User, [&api](ApiRequest& req) {
    if (field(req, "Type") == "1") return dictationQuestionList(api.context().db(), req);
    // The error book's sets (types 2 to 5).
    return ErrorBook::questionList(api.context().db(), req);
  });

  api.post("/Examination/ShowStudentExaminationKnowlegePointCategoryQuestions", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    auto attempt = attemptOfUser(db, req.userId, field(req, "studentExaminationId"));
    if (!attempt || num(*attempt, "submitted") != 1) return Reply::fail("没有找到这次练习的成绩");
    const std::string point = field(req, "KnowledgePointCategoryID");
    Value questions = Value::array();
    pointsOfWrongQuestions(db, num(*attempt, "id"), point, &questions);
    return Reply::ok(Value{{"StudentExaminationId", std::to_string(num(*attempt, "id"))},
                           {"KnowledgePointCategoryId", point},
                           {"studentExaminationQuestionList", questions}});
  });

  struct Picture {
    const char* name;
    std::uint8_t r, g, b;
  };
  for (const Picture& p : {Picture{"apple", 229, 57, 53}, Picture{"banana", 253, 216, 53}, Picture{"pear", 124, 179, 66},
                           Picture{"classroom", 66, 165, 245}, Picture{"park", 102, 187, 106}}) {
    api.page(std::string("/media/exam/") + p.name + ".png", [png = samplePicture(p.r, p.g, p.b)](
                                                                 const httplib::Request&, httplib::Response& res) {
      res.set_content(png, "image/png");
    });
  }
}

// "/TeachingTask/KnowledgePointCategoryVideoList": the explanation videos of a knowledge point.
Reply Examination::knowledgePointVideos(Database& db, const ApiRequest& req) {
  const std::string point = field(req, "KnowledgePointCategoryId");
  Value list = Value::array();
  for (const auto& row : db.query("SELECT id, point_id, video_id FROM exam_point_videos WHERE point_id = ? ORDER BY id",
                                  {point})) {
    list.push_back(Value{{"KnowledgePointCategoryVideoId", stringValue(valueFor(row, "id"))},
                         {"KnowledgePointCategoryId", stringValue(valueFor(row, "point_id"))},
                         {"Video", stringValue(valueFor(row, "video_id"))}});
  }
  if (list.empty()) return Reply::ok(list, "该知识点暂无视频");
  return Reply::ok(list);
}

// The error book and the learning statistics (ErrorBook.cpp).
void registerErrorBookPaths(Api& api) {
  api.post("/Examination/ShowErrorSet", Access::User, [&api](ApiRequest& req) { return ErrorBook::errorSet(api.context().db(), req); });
  api.post("/Examination/ShowErrorQuestions", Access::User,
           [&api](ApiRequest& req) { return ErrorBook::errorQuestions(api.context().db(), req); });
  api.post("/Examination/ShowKnowledgePointCategoryErrorSet", Access::User,
           [&api](ApiRequest& req) { return ErrorBook::pointErrorSet(api.context().db(), req); });
  api.post("/Examination/ShowKnowledgePointCategory", Access::User,
           [&api](ApiRequest& req) { return ErrorBook::point(api.context().db(), req); });
  api.get("/Examination/GetLearningStatistics", Access::User,
          [&api](ApiRequest& req) { return ErrorBook::learningStatistics(api.context().db(), req); });
}
