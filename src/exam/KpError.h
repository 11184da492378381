#pragma once
// The error book's records: a day (`KpError`), a wrong question of a day (`ErrorTitle`) and an
// error-prone knowledge point (`KpEasyError`). They keep their values as the server sends them;
// only a day's count is turned into text (a number as its decimal text).
#include <string>

#include "foundation/Value.h"

struct KpError {
  std::string errorCount;  // "TotalQuestions"
  Value errorTime;         // "ErrorDateTime", sent back as it came

  static KpError initWithDictionary(const Value& dict);
};

struct ErrorTitle {
  Value questioncontent;
  Value qusetid;
  Value studentexamquestionid;

  static ErrorTitle initWithDict(const Value& dict);
};

struct KpEasyError {
  Value knowledgeid;
  Value knowledgename;
  Value rate;

  static KpEasyError initWithDict(const Value& dict);
};
