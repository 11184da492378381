/*
 * Builds the result records from parsed reply dictionaries, each `initWithDictionary` reading its
 * own keys. Text goes through the shared text reader, and nested lists go through `listOf`, which
 * yields an empty vector for anything that is not an array.
 */
#include "exam/KpZResult.h"

#include "exam/KpZTestTrain.h"

namespace {

template <class R>
std::vector<R> listOf(const Value& list) {
  std::vector<R> out;
  if (!list.is_array()) return out;
  for (const auto& element : list) out.push_back(R::initWithDictionary(element));
  return out;
}

}  // namespace

KpZWrongResult KpZWrongResult::initWithDictionary(const Value& d) {
  return {stringWithDictionary(d, "KnowledgePointCategoryId"), stringWithDictionary(d, "KnowledgePointCategoryName")};
}

KpZStudentQuestionList KpZStudentQuestionList::initWithDictionary(const Value& d) {
  KpZStudentQuestionList q;
  q.StudentExaminationQuestionId = stringWithDictionary(d, "StudentExaminationQuestionId");
  q.No = valueFor(d, "No");
  return q;
}

KpZResult KpZResult::initWithDictionary(const Value& d) {
  KpZResult r;
  r.studentExaminationId = stringWithDictionary(d, "StudentExaminationId");
  r.studentId = stringWithDictionary(d, "StudentId");
  r.studentName = stringWithDictionary(d, "StudentName");
  // Narrowing to float before widening keeps only single precision, so a score of 0.1 is stored as
  // about 0.100000001490116.
  r.score = static_cast<double>(static_cast<float>(doubleValue(valueFor(d, "Score"))));
  r.createdDateTime = stringWithDictionary(d, "CreatedDateTime");
  r.wrongResultArray = listOf<KpZWrongResult>(valueFor(d, "questionKnowledgePointCategoryList"));
  // The model starts as an empty object and is replaced only when the key exists. A key holding
  // null makes it null, and the next check then skips the question list.
  if (hasKey(d, "ExaminationQuestionModel")) r.ExaminationQuestionModel = valueFor(d, "ExaminationQuestionModel");
  if (!r.ExaminationQuestionModel.is_null()) {
    r.studentExaminationQuestionList =
        listOf<KpZStudentQuestionList>(valueFor(r.ExaminationQuestionModel, "studentExaminationQuestionList"));
  }
  return r;
}

WrongNum WrongNum::initWithDictionary(const Value& d) {
  WrongNum w;
  w.StudentExaminationId = stringWithDictionary(d, "StudentExaminationId");
  w.KnowledgePointCategoryId = stringWithDictionary(d, "KnowledgePointCategoryId");
  w.studentExaminationQuestionList = listOf<KpZStudentQuestionList>(valueFor(d, "studentExaminationQuestionList"));
  return w;
}

std::string WrongVideo::stringWithDictionary(const Value& dict, const char* key) {
  // The special text applies only to a present null; a missing key falls through to the shared
  // reader and gives "".
  if (hasKey(dict, key) && valueFor(dict, key).is_null()) return "返回为空";
  return ::stringWithDictionary(dict, key);
}

WrongVideo WrongVideo::initWithDictionary(const Value& d) {
  return {stringWithDictionary(d, "KnowledgePointCategoryVideoId"), stringWithDictionary(d, "KnowledgePointCategoryId"),
          stringWithDictionary(d, "Video")};
}
