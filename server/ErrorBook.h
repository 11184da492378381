#pragma once
// The error book and the learning statistics, derived from the exam store's submitted attempts
// of the request's user: the days with wrong answers and their questions, the error rates of the
// knowledge points and a point's analysis, the read-only question sets the app browses, and the
// average scores by month, day and week. A question counts as wrong when it was answered in a
// submitted attempt and not judged right.
#include "Api.h"
#include "Database.h"

namespace ErrorBook {

// Analyses of the knowledge points (a point without a row, or with NULL, has none).
void schema(Database& db);

Reply errorSet(Database& db, const ApiRequest& req);
Reply errorQuestions(Database& db, const ApiRequest& req);
Reply pointErrorSet(Database& db, const ApiRequest& req);
Reply point(Database& db, const ApiRequest& req);
// The question sets of "/Examination/ShowStudentExaminationQuestionList" by `Type`: 1 and 5 a
// whole attempt, 2 a day's wrong questions, 3 a point's latest wrong answers, 4 a point's wrong
// questions in one attempt.
Reply questionList(Database& db, const ApiRequest& req);
Reply learningStatistics(Database& db, const ApiRequest& req);

// A real calendar date written "YYYY-MM-DD".
bool isDate(const std::string& text);

}  // namespace ErrorBook

// The error book's sample attempts on fixed dates; seeds when its own marker is missing.
void seedErrorBook(Database& db);
