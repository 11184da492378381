// Request text of any length and form, sent to every path: the server answers each request
// (the envelope, or a refusal of the request) and lives on.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "DemoApiFixture.h"

namespace {

// One path of the API: post decides whether its fields travel in a multipart body or one by one in
// the query.
struct Route {
  const char* path;  // under /api
  bool post;         // fields in a multipart body; else in the query
  // Names only; sweep fills each with the same hostile run, grouped seven to a body or one per
  // query.
  std::vector<const char*> fields;
};

// Every path of the API with every field its handler (and the helpers it calls) reads.
const std::vector<Route> kRoutes = {
    {"/Account/Login", true, {"Avatar", "Mobile", "NickName", "Password", "Referrer", "RegionCode", "SMSCode", "UserName", "UserType", "openToken", "openType", "openid"}},
    {"/Account/Register", true, {"Avatar", "Mobile", "NickName", "Password", "Referrer", "RegionCode", "SMSCode", "UserName", "UserType", "openToken", "openType", "openid"}},
    {"/Account/OAuthLogin", true, {"Avatar", "Mobile", "NickName", "Password", "Referrer", "RegionCode", "SMSCode", "UserName", "UserType", "openToken", "openType", "openid"}},
    {"/App/Init", false, {}},
    {"/Examination/ET", false, {"ChallengeId", "ClassId", "ClassTextBookIdOrMyTextBookId", "ErrorDateTime", "FreiarbeitId", "KnowledgePointCategory", "KnowledgePointCategoryID", "KnowledgePointCategoryId", "QuestionId", "StudentExaminationId", "StudentExaminationQuestionId", "TeachingPlanId", "TeachingTaskId", "TeachingTaskItemId", "ToUserId", "Type", "WeekIndex", "knowledgePointCategoryId", "questionSubmitAnswerStr", "studentExaminationId", "studentExaminationQuestionId"}},
    {"/Examination/SubmitStudentExaminationQuestion", true, {"ChallengeId", "ClassId", "ClassTextBookIdOrMyTextBookId", "ErrorDateTime", "FreiarbeitId", "KnowledgePointCategory", "KnowledgePointCategoryID", "KnowledgePointCategoryId", "QuestionId", "StudentExaminationId", "StudentExaminationQuestionId", "TeachingPlanId", "TeachingTaskId", "TeachingTaskItemId", "ToUserId", "Type", "WeekIndex", "knowledgePointCategoryId", "questionSubmitAnswerStr", "studentExaminationId", "studentExaminationQuestionId"}},
    {"/Examination/SubmitStudentExamination", true, {"ChallengeId", "ClassId", "ClassTextBookIdOrMyTextBookId", "ErrorDateTime", "FreiarbeitId", "KnowledgePointCategory", "KnowledgePointCategoryID", "KnowledgePointCategoryId", "QuestionId", "StudentExaminationId", "StudentExaminationQuestionId", "TeachingPlanId", "TeachingTaskId", "TeachingTaskItemId", "ToUserId", "Type", "WeekIndex", "knowledgePointCategoryId", "questionSubmitAnswerStr", "studentExaminationId", "studentExaminationQuestionId"}},
    {"/Examination/ShowSubmitStudentExamination", true, {"ChallengeId", "ClassId", "ClassTextBookIdOrMyTextBookId", "ErrorDateTime", "FreiarbeitId", "KnowledgePointCategory", "KnowledgePointCategoryID", "KnowledgePointCategoryId", "QuestionId", "StudentExaminationId", "StudentExaminationQuestionId", "TeachingPlanId", "TeachingTaskId", "TeachingTaskItemId", "ToUserId", "Type", "WeekIndex", "knowledgePointCategoryId", "questionSubmitAnswerStr", "studentExaminationId", "studentExaminationQuestionId"}},
    {"/Examination/ShowStudentExaminationQuestionList", true, {"ChallengeId", "ClassId", "ClassTextBookIdOrMyTextBookId", "ErrorDateTime", "FreiarbeitId", "KnowledgePointCategory", "KnowledgePointCategoryID", "KnowledgePointCategoryId", "QuestionId", "StudentExaminationId", "StudentExaminationQuestionId", "TeachingPlanId", "TeachingTaskId", "TeachingTaskItemId", "ToUserId", "Type", "WeekIndex", "knowledgePointCategoryId", "questionSubmitAnswerStr", "studentExaminationId", "studentExaminationQuestionId"}},
    {"/Examination/ShowStudentExaminationKnowlegePointCategoryQuestions", true, {"ChallengeId", "ClassId", "ClassTextBookIdOrMyTextBookId", "ErrorDateTime", "FreiarbeitId", "KnowledgePointCategory", "KnowledgePointCategoryID", "KnowledgePointCategoryId", "QuestionId", "StudentExaminationId", "StudentExaminationQuestionId", "TeachingPlanId", "TeachingTaskId", "TeachingTaskItemId", "ToUserId", "Type", "WeekIndex", "knowledgePointCategoryId", "questionSubmitAnswerStr", "studentExaminationId", "studentExaminationQuestionId"}},
    {"/Examination/ShowErrorSet", true, {"ChallengeId", "ClassId", "ClassTextBookIdOrMyTextBookId", "ErrorDateTime", "FreiarbeitId", "KnowledgePointCategory", "KnowledgePointCategoryID", "KnowledgePointCategoryId", "QuestionId", "StudentExaminationId", "StudentExaminationQuestionId", "TeachingPlanId", "TeachingTaskId", "TeachingTaskItemId", "ToUserId", "Type", "WeekIndex", "knowledgePointCategoryId", "questionSubmitAnswerStr", "studentExaminationId", "studentExaminationQuestionId"}},
    {"/Examination/ShowErrorQuestions", true, {"ChallengeId", "ClassId", "ClassTextBookIdOrMyTextBookId", "ErrorDateTime", "FreiarbeitId", "KnowledgePointCategory", "KnowledgePointCategoryID", "KnowledgePointCategoryId", "QuestionId", "StudentExaminationId", "StudentExaminationQuestionId", "TeachingPlanId", "TeachingTaskId", "TeachingTaskItemId", "ToUserId", "Type", "WeekIndex", "knowledgePointCategoryId", "questionSubmitAnswerStr", "studentExaminationId", "studentExaminationQuestionId"}},
    {"/Examination/ShowKnowledgePointCategoryErrorSet", true, {"ChallengeId", "ClassId", "ClassTextBookIdOrMyTextBookId", "ErrorDateTime", "FreiarbeitId", "KnowledgePointCategory", "KnowledgePointCategoryID", "KnowledgePointCategoryId", "QuestionId", "StudentExaminationId", "StudentExaminationQuestionId", "TeachingPlanId", "TeachingTaskId", "TeachingTaskItemId", "ToUserId", "Type", "WeekIndex", "knowledgePointCategoryId", "questionSubmitAnswerStr", "studentExaminationId", "studentExaminationQuestionId"}},
    {"/Examination/ShowKnowledgePointCategory", true, {"ChallengeId", "ClassId", "ClassTextBookIdOrMyTextBookId", "ErrorDateTime", "FreiarbeitId", "KnowledgePointCategory", "KnowledgePointCategoryID", "KnowledgePointCategoryId", "QuestionId", "StudentExaminationId", "StudentExaminationQuestionId", "TeachingPlanId", "TeachingTaskId", "TeachingTaskItemId", "ToUserId", "Type", "WeekIndex", "knowledgePointCategoryId", "questionSubmitAnswerStr", "studentExaminationId", "studentExaminationQuestionId"}},
    {"/Examination/GetLearningStatistics", false, {"ChallengeId", "ClassId", "ClassTextBookIdOrMyTextBookId", "ErrorDateTime", "FreiarbeitId", "KnowledgePointCategory", "KnowledgePointCategoryID", "KnowledgePointCategoryId", "QuestionId", "StudentExaminationId", "StudentExaminationQuestionId", "TeachingPlanId", "TeachingTaskId", "TeachingTaskItemId", "ToUserId", "Type", "WeekIndex", "knowledgePointCategoryId", "questionSubmitAnswerStr", "studentExaminationId", "studentExaminationQuestionId"}},
    {"/Feedback/SubmitFeedback", true, {"Content", "ContentError", "IsBug", "UIOptimize"}},
    {"/Freiarbeit/doFreiarbeit", false, {"TextBookUnitId"}},
    {"/Freiarbeit/FreiarbeitUnLock", false, {"TextBookUnitId"}},
    {"/OAuthPlatform/Authorize", true, {"openid", "password", "platform"}},
    {"/Region/List", false, {"RegionId", "Type"}},
    {"/SMS/Send", false, {"Mobile", "SMSCode", "Type"}},
    {"/SMS/CheckVerificationCode", false, {"Mobile", "SMSCode", "Type"}},
    {"/Sign/doSign", false, {}},
    {"/Student/GetTextBook", false, {"ChallengeId", "ClassId", "ClassKey", "TeachingTaskId", "ToUserId", "Type"}},
    {"/Student/MyClass", false, {"ChallengeId", "ClassId", "ClassKey", "TeachingTaskId", "ToUserId", "Type"}},
    {"/Student/ClassSearch", false, {"ChallengeId", "ClassId", "ClassKey", "TeachingTaskId", "ToUserId", "Type"}},
    {"/Student/StudentJoinClass", true, {"ChallengeId", "ClassId", "ClassKey", "TeachingTaskId", "ToUserId", "Type"}},
    {"/Student/DropOutClass", true, {"ChallengeId", "ClassId", "ClassKey", "TeachingTaskId", "ToUserId", "Type"}},
    {"/Student/GetClassTask", false, {"ChallengeId", "ClassId", "ClassKey", "TeachingTaskId", "ToUserId", "Type"}},
    {"/Student/MyClassmates", false, {"ChallengeId", "ClassId", "ClassKey", "TeachingTaskId", "ToUserId", "Type"}},
    {"/Student/GetChallenge", false, {"ChallengeId", "ClassId", "ClassKey", "TeachingTaskId", "ToUserId", "Type"}},
    {"/Student/GetChallenged", false, {"ChallengeId", "ClassId", "ClassKey", "TeachingTaskId", "ToUserId", "Type"}},
    {"/Teacher/ClassList", false, {"ChallengeId", "ClassId", "ClassTaskId", "LearningMode", "Name", "StudentId", "TeachingTaskId", "TextBookId", "ToUserId", "Type", "WeekIndex"}},
    {"/Teacher/CreateClass", true, {"ChallengeId", "ClassId", "ClassTaskId", "LearningMode", "Name", "StudentId", "TeachingTaskId", "TextBookId", "ToUserId", "Type", "WeekIndex"}},
    {"/Teacher/DissolutionClass", true, {"ChallengeId", "ClassId", "ClassTaskId", "LearningMode", "Name", "StudentId", "TeachingTaskId", "TextBookId", "ToUserId", "Type", "WeekIndex"}},
    {"/Teacher/ClassStudentList", false, {"ChallengeId", "ClassId", "ClassTaskId", "LearningMode", "Name", "StudentId", "TeachingTaskId", "TextBookId", "ToUserId", "Type", "WeekIndex"}},
    {"/Teacher/RemvoeStudent", true, {"ChallengeId", "ClassId", "ClassTaskId", "LearningMode", "Name", "StudentId", "TeachingTaskId", "TextBookId", "ToUserId", "Type", "WeekIndex"}},
    {"/Teacher/WeekTeachingPlanList", false, {"ChallengeId", "ClassId", "ClassTaskId", "LearningMode", "Name", "StudentId", "TeachingTaskId", "TextBookId", "ToUserId", "Type", "WeekIndex"}},
    {"/Teacher/SaveClassTextBookStartWeek", true, {"ChallengeId", "ClassId", "ClassTaskId", "LearningMode", "Name", "StudentId", "TeachingTaskId", "TextBookId", "ToUserId", "Type", "WeekIndex"}},
    {"/Teacher/ClassTaskList", false, {"ChallengeId", "ClassId", "ClassTaskId", "LearningMode", "Name", "StudentId", "TeachingTaskId", "TextBookId", "ToUserId", "Type", "WeekIndex"}},
    {"/Teacher/SaveClassTask", true, {"ChallengeId", "ClassId", "ClassTaskId", "LearningMode", "Name", "StudentId", "TeachingTaskId", "TextBookId", "ToUserId", "Type", "WeekIndex"}},
    {"/Teacher/ClassTaskInfoList", false, {"ChallengeId", "ClassId", "ClassTaskId", "LearningMode", "Name", "StudentId", "TeachingTaskId", "TextBookId", "ToUserId", "Type", "WeekIndex"}},
    {"/TeachingTask/TeachingTaskItemFootPrint", false, {"ClassTextBookIdOrMyTextBookId", "TeachingTaskId", "TeachingTaskItemId", "TextBookUnitId", "Type"}},
    {"/TeachingTask/KnowledgePointCategoryVideoList", false, {"ClassTextBookIdOrMyTextBookId", "TeachingTaskId", "TeachingTaskItemId", "TextBookUnitId", "Type"}},
    {"/TeachingTask/ExplainVideoList", false, {"ClassTextBookIdOrMyTextBookId", "TeachingTaskId", "TeachingTaskItemId", "TextBookUnitId", "Type"}},
    {"/Test/LastSmsCode", false, {"Mobile"}},
    {"/Test/ResetLoginThrottle", false, {"Mobile"}},
    {"/Test/HoldSubmit", false, {"Mobile"}},
    {"/Test/HeldSubmit", false, {"Mobile"}},
    {"/Test/ReleaseSubmit", false, {"Mobile"}},
    {"/TextBook/TeachingPlanWeekList", false, {"ClassTextBookIdOrMyTextBookId", "LearningMode", "RegionId", "TeachingPlanId", "TextBookId", "TextBookItemId", "TextBookItemIdWithIndex", "TextBookUnitId", "WeekIndex"}},
    {"/TextBook/BeforeGoTeachingTaskList", false, {"ClassTextBookIdOrMyTextBookId", "LearningMode", "RegionId", "TeachingPlanId", "TextBookId", "TextBookItemId", "TextBookItemIdWithIndex", "TextBookUnitId", "WeekIndex"}},
    {"/TextBook/TeachingTaskWeekUnlock", false, {"ClassTextBookIdOrMyTextBookId", "LearningMode", "RegionId", "TeachingPlanId", "TextBookId", "TextBookItemId", "TextBookItemIdWithIndex", "TextBookUnitId", "WeekIndex"}},
    {"/TextBook/TeachingTaskList", false, {"ClassTextBookIdOrMyTextBookId", "LearningMode", "RegionId", "TeachingPlanId", "TextBookId", "TextBookItemId", "TextBookItemIdWithIndex", "TextBookUnitId", "WeekIndex"}},
    {"/TextBook/MyTextBookList", false, {"ClassTextBookIdOrMyTextBookId", "LearningMode", "RegionId", "TeachingPlanId", "TextBookId", "TextBookItemId", "TextBookItemIdWithIndex", "TextBookUnitId", "WeekIndex"}},
    {"/TextBook/DeleteMyTextBook", true, {"ClassTextBookIdOrMyTextBookId", "LearningMode", "RegionId", "TeachingPlanId", "TextBookId", "TextBookItemId", "TextBookItemIdWithIndex", "TextBookUnitId", "WeekIndex"}},
    {"/TextBook/SaveMyTextBookSort", true, {"ClassTextBookIdOrMyTextBookId", "LearningMode", "RegionId", "TeachingPlanId", "TextBookId", "TextBookItemId", "TextBookItemIdWithIndex", "TextBookUnitId", "WeekIndex"}},
    {"/TextBook/GetTextBookListByRegion", false, {"ClassTextBookIdOrMyTextBookId", "LearningMode", "RegionId", "TeachingPlanId", "TextBookId", "TextBookItemId", "TextBookItemIdWithIndex", "TextBookUnitId", "WeekIndex"}},
    {"/TextBook/CreateMyTextBook", true, {"ClassTextBookIdOrMyTextBookId", "LearningMode", "RegionId", "TeachingPlanId", "TextBookId", "TextBookItemId", "TextBookItemIdWithIndex", "TextBookUnitId", "WeekIndex"}},
    {"/TextBook/TextBookUnitList", false, {"ClassTextBookIdOrMyTextBookId", "LearningMode", "RegionId", "TeachingPlanId", "TextBookId", "TextBookItemId", "TextBookItemIdWithIndex", "TextBookUnitId", "WeekIndex"}},
    {"/TextBook/KnowledgeModuleList", false, {"ClassTextBookIdOrMyTextBookId", "LearningMode", "RegionId", "TeachingPlanId", "TextBookId", "TextBookItemId", "TextBookItemIdWithIndex", "TextBookUnitId", "WeekIndex"}},
    {"/TextBook/GetTeachingTaskList", false, {"ChallengeId", "ClassId", "TeachingTaskId", "TextBookId", "TextBookUnitId", "ToUserId", "Type"}},
    {"/TextBook/GetLearningModeByTextBookId", false, {"ChallengeId", "ClassId", "TeachingTaskId", "TextBookId", "TextBookUnitId", "ToUserId", "Type"}},
    {"/TextBook/TeachingTaskItem", false, {"ClassTextBookIdOrMyTextBookId", "FreiarbeitId", "KnowledgeModule", "TeachingTaskId", "TeachingTaskItemId", "TextBookUnitId", "Type", "bType"}},
    {"/Token/Access_Token", false, {"appid", "nonce", "signature", "timestamp"}},
    {"/User/GetPowerQuantity", false, {"Avatar", "Mobile", "NickName", "Password", "Referrer", "SMSCode", "UserAccount"}},
    {"/User/FindPwd", true, {"Avatar", "Mobile", "NickName", "Password", "Referrer", "SMSCode", "UserAccount"}},
    {"/User/UpdateMobile", true, {"Avatar", "Mobile", "NickName", "Password", "Referrer", "SMSCode", "UserAccount"}},
    {"/User/UpdateAvatar", true, {"Avatar", "Mobile", "NickName", "Password", "Referrer", "SMSCode", "UserAccount"}},
    {"/User/Update", true, {"Avatar", "Mobile", "NickName", "Password", "Referrer", "SMSCode", "UserAccount"}},
    {"/User/ReferencesInfo", false, {"Avatar", "Mobile", "NickName", "Password", "Referrer", "SMSCode", "UserAccount"}},
    {"/User/BindReferences", true, {"Avatar", "Mobile", "NickName", "Password", "Referrer", "SMSCode", "UserAccount"}},
    {"/Video/playVideo", false, {"Video"}},
    {"/Video/VideoUnlock", false, {"Video"}},
};

// Paths that serve files, each followed by a name.
const char* const kFileFolders[] = {"/media/audio/", "/media/referrer/", "/media/upload/avatar/", "/media/classqr/",
                                    "/media/textbook/", "/media/unit/", "/media/item/", "/media/video/"};
// Query fields of /videocloud/playinfo, swept without a token and without the envelope check, as
// for the file folders.
const std::vector<const char*> kPlayInfoFields = {"ename", "hash", "salt", "time", "userid", "videoid"};

// Appends whole units until there are at least `bytes`, then cuts, so the last unit may be
// partial. For "1_0|" and 10 bytes the result is "1_0|1_0|1_"; for 0 bytes it is empty.
std::string repeated(std::string_view unit, std::size_t bytes) {
  std::string out;
  // The loop overshoots by less than one unit, so this size is enough to avoid any reallocation.
  out.reserve(bytes + unit.size());
  while (out.size() < bytes) out.append(unit);
  out.resize(bytes);
  return out;
}

// Keeps letters, digits, '_', '-' and '.', and writes every other byte as '%' and two uppercase
// hex digits. "<a>" becomes "%3Ca%3E" and "1_0|" becomes "1_0%7C".
std::string percentEncoded(std::string_view text) {
  static const char* const hex = "0123456789ABCDEF";
  std::string out;
  // Each byte is taken as unsigned char so that isalnum gets a value in its range and c >> 4 stays
  // within 0 to 15, a valid index into hex.
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '_' || c == '-' || c == '.') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high four bits, then the low four.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// A query or path piece of the unit repeated, percent-encoded whole units, `bytes` at most.
std::string encodedRun(std::string_view unit, std::size_t bytes) {
  // The unit is encoded once; the run is built from copies of the encoded text.
  const std::string one = percentEncoded(unit);
  // Rounds down to a whole number of encoded units, so no %XX is cut in half. "<a>" encodes to 7
  // bytes and fills 7168 exactly with 1024 units; "1_0%7C" is 6 bytes and gives 1194 units, 7164
  // bytes.
  return repeated(one, bytes / one.size() * one.size());
}

// Each body field carries 1 MiB of the unit.
constexpr std::size_t kFieldBytes = 1024 * 1024;
// Fields in one body: their megabytes stay below the largest body the server takes.
constexpr std::size_t kFieldsPerBody = 7;
// What of the request line a query or file name may take.
constexpr std::size_t kLineRoom = 7 * 1024;

// Holds what the three suites share: the sweep itself and the check of each reply, on the server
// and client the DemoApi fixture provides.
class HostileRequests : public DemoApi {
 protected:
  void sweep(const char* unit);

  // Answered with the envelope, or refused as a client's fault; false when no reply came (the
  // server is gone, and the test stops).
  static bool answered(const httplib::Result& res, const std::string& what, bool envelopeOnly = true) {
    // A missing result means no reply at all. EXPECT records the failure, and the false return
    // lets the caller's ASSERT stop the test.
    EXPECT_TRUE(res) << what << ": no reply";
    if (!res) return false;
    // Any 4xx counts as answered, whatever its body: refusing a hostile request is an acceptable
    // outcome.
    if (res->status >= 400 && res->status < 500) return true;
    // Every other status fails unless it is 200, so a 5xx or a redirect is reported.
    EXPECT_EQ(res->status, 200) << what;
    // Files, play info and ranges pass false, since a 200 there need not be JSON.
    if (envelopeOnly) {
      const auto v = parseJSON(res->body);
      // Only the shape of the envelope is checked. success may be false, so a refusal sent as an
      // envelope passes too.
      EXPECT_TRUE(v && v->is_object() && v->contains("success") && v->contains("data")) << what;
    }
    return true;
  }
};

// Every field of every path with `unit` repeated, at the largest size the request can carry it:
// 1 MB in a body, what the request line leaves room for in a query or a file name.
void HostileRequests::sweep(const char* unit) {
  // Both tokens are obtained before any hostile request. Teacher paths get the teacher's, every
  // other path the pupil's, so handlers get past the token check and read the fields.
  const std::string pupil = loggedInToken(kPupil), teacher = loggedInToken(kTeacher);
  // Long timeouts, so that a slow megabyte body is not mistaken for a missing reply.
  client->set_read_timeout(60, 0);
  client->set_write_timeout(60, 0);
  // Built once and shared by every body field of every route.
  const std::string big = repeated(unit, kFieldBytes);
  for (const Route& r : kRoutes) {
    const std::string path = std::string("/api") + r.path;
    const httplib::Headers headers{
        {"access_token", std::string_view(r.path).starts_with("/Teacher/") ? teacher : pupil}};
    // Labels failures with the path and the unit.
    const std::string what = path + " with " + unit;
    if (r.post) {
      // Steps through the fields seven at a time. A route with 12 fields gets two bodies, fields 0
      // to 6 and 7 to 11; max keeps one body even for a route with no fields.
      for (std::size_t from = 0; from < std::max<std::size_t>(1, r.fields.size()); from += kFieldsPerBody) {
        httplib::MultipartFormDataItems form;
        // min bounds the last group, so the second body of a 12-field route stops at index 11.
        for (std::size_t i = from; i < std::min(r.fields.size(), from + kFieldsPerBody); ++i) {
          // Empty file name and content type make each item a plain form field.
          form.push_back({r.fields[i], big, "", ""});
        }
        // ASSERT ends the whole sweep at the first request that gets no reply.
        ASSERT_TRUE(answered(client->Post(path, headers, form), what));
      }
    } else {
      // One request per field, so that each field alone takes the whole room of the request line.
      for (const char* field : r.fields) {
        const std::string query = std::string(field) + "=" + encodedRun(unit, kLineRoom);
        // The field name is added to the label, since a route's fields share one path.
        ASSERT_TRUE(answered(client->Get(path + "?" + query, headers), what + " in " + field));
      }
    }
  }
  // Each folder gets a file name made of the encoded run, sent with no token.
  for (const char* folder : kFileFolders) {
    ASSERT_TRUE(answered(client->Get(folder + encodedRun(unit, kLineRoom)), folder, false));
  }
  // Each play-info field is sent alone at the full run, with no token.
  for (const char* field : kPlayInfoFields) {
    const std::string query = std::string(field) + "=" + encodedRun(unit, kLineRoom);
    // Only the first 20 characters of the query label a failure, as the whole query runs to about
    // 7 kB.
    ASSERT_TRUE(answered(client->Get("/videocloud/playinfo?" + query), query.substr(0, 20), false));
  }
  // Heads the library reads with patterns of its own, as long as a line may be: a range list, and
  // a form part's name.
  const std::string ranges[] = {"bytes=" + repeated("0-0,", kLineRoom) + "0-0", "bytes=" + repeated(unit, kLineRoom)};
  // The first range is 1792 copies of "0-0," and one more "0-0", 1793 ranges in all. The second is
  // the unit repeated, which is no range syntax at all.
  for (const std::string& range : ranges) {
    // Sent to a file that exists, so the library has a body to apply the range to.
    ASSERT_TRUE(answered(client->Get("/media/video/clip1-90.mkv", {{"Range", range}}), "a long range", false));
  }
  // One part whose name is about 7 kB of the unit and whose value is "1".
  httplib::MultipartFormDataItems named = {{repeated(unit, kLineRoom), "1", "", ""}};
  ASSERT_TRUE(answered(client->Post("/api/Feedback/SubmitFeedback", {{"access_token", pupil}}, named), "a long part name"));
  // After everything above, a plain request still gets a successful envelope: the server is still
  // alive and serving.
  EXPECT_EQ(envelope(client->Get("/api/App/Init"))["success"], true);
}

// One suite per kind of text, so that they run side by side: digits and separators, markup,
// brackets, each a kind that makes a backtracking pattern recurse once per character.
class DigitsAndSeparators : public HostileRequests {};
class Markup : public HostileRequests {};
class Brackets : public HostileRequests {};

// Digits, an underscore and a pipe; in a query each unit becomes "1_0%7C".
TEST_F(DigitsAndSeparators, InEveryFieldOfEveryPathAreAnsweredAndTheServerLives) { sweep("1_0|"); }
// Each unit encodes to "%3Ca%3E", seven bytes, so 1024 of them fill the line room exactly.
TEST_F(Markup, InEveryFieldOfEveryPathIsAnsweredAndTheServerLives) { sweep("<a>"); }
// Runs of opening brackets; each encodes to "%28", so a query unit is 12 bytes.
TEST_F(Brackets, InEveryFieldOfEveryPathAreAnsweredAndTheServerLives) { sweep("(((("); }

}  // namespace
