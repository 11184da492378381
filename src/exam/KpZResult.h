#pragma once
// The scored result of a submitted test and the small records of its follow-ups: the weak
// knowledge points, the numbered questions of an attempt, the wrong questions of one knowledge
// point and a knowledge point's videos. Text fields follow the test records' rule ("" for missing
// and null), except a video's fields, where a JSON null reads "返回为空".
#include <string>
#include <vector>

#include "foundation/Value.h"

struct KpZWrongResult {
  std::string knowledgePointCategoryId;
  std::string KnowledgePointCategoryName;

  static KpZWrongResult initWithDictionary(const Value& dict);
};

struct KpZStudentQuestionList {
  std::string StudentExaminationQuestionId;
  Value No;  // as it comes; shown by its decimal text

  std::string noText() const { return stringValue(No); }
  static KpZStudentQuestionList initWithDictionary(const Value& dict);
};

struct KpZResult {
  std::string studentExaminationId;
  std::string studentId;
  std::string studentName;
  double score = 0;  // read as a single-precision float, widened
  std::string createdDateTime;
  std::vector<KpZWrongResult> wrongResultArray;
  Value ExaminationQuestionModel = Value::object();
  std::vector<KpZStudentQuestionList> studentExaminationQuestionList;

  static KpZResult initWithDictionary(const Value& dict);
};

struct WrongNum {
  std::string StudentExaminationId;
  std::string KnowledgePointCategoryId;
  std::vector<KpZStudentQuestionList> studentExaminationQuestionList;

  static WrongNum initWithDictionary(const Value& dict);
};

struct WrongVideo {
  std::string KnowledgePointCategoryVideoId;
  std::string KnowledgePointCategoryId;
  std::string Video;

  // "返回为空" for a JSON null, "" for a missing key.
  static std::string stringWithDictionary(const Value& dict, const char* key);
  static WrongVideo initWithDictionary(const Value& dict);
};
