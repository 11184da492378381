#pragma once
// What the class paths ("/Teacher/...", "/Student/...") and the challenge kinds of
// "/Examination/ET" share: the caller's role and classes, looked up for the user of the request
// so that another teacher's class or a class the pupil is not in is simply not found; the texts
// and URLs the replies carry; and the challenge attached to an exam attempt.
#include <optional>
#include <string>

#include "Api.h"
#include "Database.h"
#include "Examination.h"
#include "Formats.h"

namespace ClassStore {

using Formats::parseId;
bool isTeacher(Database& db, long long userId);
bool isPupil(Database& db, long long userId);
// The class when the user teaches it.
std::optional<long long> ownClass(Database& db, long long teacherId, const std::string& classIdText);
// The class when the user is one of its pupils.
std::optional<long long> memberClass(Database& db, long long pupilId, const std::string& classIdText);

using Formats::dateText;
// A user's picture as an absolute URL on the request's host; null when the user has none.
Value avatarUrl(const ApiRequest& req, const Value& path);
// The absolute URL of the class's QR picture (its text is the class's No).
std::string qrUrl(const ApiRequest& req, long long classId);
// The name a classmate sees: the nickname, else the user name.
std::string displayName(const Value& userRow);

// A challenge is between two pupils of its class from its hand-out to its submit: both must be
// members at each step (hand-out, each answer, submit). One that can no longer be made is refused
// at its hand-out; an attempt handed out for one that became impossible goes on as plain practice
// (its answers and score are the pupil's own, no challenge is made or decided by it).
//
// "/Examination/ET" of kind "1" (challenge a classmate) and "3" (answer a challenge): checks
// the opponent or the challenge and hands out the task's test as a new attempt bound to it.
// A new attempt counts toward `quota` (throws Examination::TooManyAttempts past it).
Reply handOutChallenge(Database& db, const ApiRequest& req, const std::string& kind,
                       const Examination::DailyAttempts& quota);
// After an attempt is submitted: a challenge attempt creates its challenge with the issuer's
// score (kind "1") or records the answerer's score and decides it (kind "3"); others: nothing.
void challengeAttemptSubmitted(Database& db, long long attemptId, long long now);
// Before an answer to the attempt is stored: an attempt whose challenge can no longer be made
// goes on as plain practice from here on, even should its pupils be members again by its submit.
void dropImpossibleChallenge(Database& db, long long attemptId);
// A pupil leaves the class (or is removed): the open challenge attempts in it that the pupil
// makes or is the opponent of go on as plain practice.
void endChallengesOf(Database& db, long long classId, long long pupilId);

}  // namespace ClassStore
