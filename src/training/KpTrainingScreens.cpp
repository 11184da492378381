/*
 * Registers three nibs, then four slot builders. Each builder makes a new controller on every call
 * and copies named string arguments into its fields. Every listed field is assigned on each make,
 * whether or not the opener passed that argument. Argument names follow each screen's own field
 * spelling, so an opener must use the exact case, as in "StudentExaminationId" versus
 * "studentExaminationId" and "KnowledgePointCategoryId" versus "KnowledgePointCategoryID".
 */
#include "training/KpTrainingScreens.h"

#include "support/KpScreenSlots.h"
#include "training/KpZKnowlegeVideoViewController.h"
#include "training/KpZMyWrongViewController.h"
#include "training/KpZTrainResultViewController.h"
#include "training/KpZTrainingViewController.h"

namespace {

// Reads one named argument through stringValue; no check is made whether the name is present.
std::string arg(const Value& args, const char* name) { return stringValue(valueFor(args, name)); }

}  // namespace

void KpTrainingScreens::registerAll() {
  // The nib registrations run before any slot is set. The result, wrong-question and video screens
  // below are made with initWithNibName under their own class names.
  KpZTrainResultViewController::registerNib();
  KpZMyWrongViewController::registerNib();
  KpZKnowlegeVideoViewController::registerNib();
  KpScreenSlots::set("KpZTrainingViewController", [](const Value& args) {
    // Only the training screen is built directly, not from a nib.
    auto vc = std::make_shared<KpZTrainingViewController>();
    vc->type = arg(args, "type");
    vc->where = arg(args, "where");
    vc->top = arg(args, "top");
    vc->teachingTaskId = arg(args, "teachingTaskId");
    vc->teachingTaskItemId = arg(args, "teachingTaskItemId");
    vc->ClassTextBookIdOrMyTextBookId = arg(args, "ClassTextBookIdOrMyTextBookId");
    vc->freiarbeitId = arg(args, "freiarbeitId");
    vc->weekIndex = arg(args, "weekIndex");
    vc->teachingPlanId = arg(args, "teachingPlanId");
    vc->targetId = arg(args, "targetId");
    vc->questionId = arg(args, "questionId");
    vc->toUserId = arg(args, "toUserId");
    vc->ChallengeId = arg(args, "ChallengeId");
    vc->KnowledgePointCategoryId = arg(args, "KnowledgePointCategoryId");
    vc->StudentExaminationId = arg(args, "StudentExaminationId");
    vc->directExercise = arg(args, "directExercise");
    return vc;
  });
  KpScreenSlots::set("KpZTrainResultViewController", [](const Value& args) {
    auto vc = KpZTrainResultViewController::initWithNibName("KpZTrainResultViewController");
    // The result screen reads "studentExaminationId" with a lower-case s, unlike the training
    // slot's "StudentExaminationId".
    vc->studentExaminationId = arg(args, "studentExaminationId");
    vc->where = arg(args, "where");
    vc->top = arg(args, "top");
    vc->directExercise = arg(args, "directExercise");
    vc->weekIndex = arg(args, "weekIndex");
    vc->teachingPlanId = arg(args, "teachingPlanId");
    return vc;
  });
  KpScreenSlots::set("KpZMyWrongViewController", [](const Value& args) {
    auto vc = KpZMyWrongViewController::initWithNibName("KpZMyWrongViewController");
    vc->StudentExaminationId = arg(args, "StudentExaminationId");
    // This screen's key ends in "ID"; the training and video slots use "KnowledgePointCategoryId".
    vc->KnowledgePointCategoryID = arg(args, "KnowledgePointCategoryID");
    vc->weekIndex = arg(args, "weekIndex");
    vc->teachingPlanId = arg(args, "teachingPlanId");
    return vc;
  });
  KpScreenSlots::set("KpZKnowlegeVideoViewController", [](const Value& args) {
    auto vc = KpZKnowlegeVideoViewController::initWithNibName("KpZKnowlegeVideoViewController");
    vc->KnowledgePointCategoryId = arg(args, "KnowledgePointCategoryId");
    return vc;
  });
}
