#pragma once
// The result of a submitted dictation: the score in a red circle and, word by word, the pupil's
// answer as the server stored it beside the accepted answer with its part of speech,
// translation and analysis, marked right when the two are equal. Built completely by
// `initWithResult`; it sends nothing. Back returns to the second screen of the stack.
#include <memory>
#include <string>
#include <vector>

#include "foundation/ObjectClass.h"
#include "exam/KpZResult.h"
#include "exam/KpZTestTrain.h"
#include "uikit/UIViewController.h"

class UIButton;
class UILabel;
class UIScrollView;

class KpDictateResultController : public UIViewController {
 public:
  OBJECT_CLASS(KpDictateResultController)

  static std::shared_ptr<KpDictateResultController> initWithResult(const KpZResult& result,
                                                                   const std::vector<KpZTestTrainQuestion>& questions);

  KpZResult result;
  std::weak_ptr<UIScrollView> showResult;
  double lasty = 0;
  // Held for callers; nothing on this screen sets or reads them.
  std::weak_ptr<UILabel> grades;
  KpZTestTrainQuestion trainQuestion;
  std::string studentExaminationId;
  std::vector<KpZTestTrainQuestion> qusetionListArray;

  // One answer-result view per question, stacked in the scroll area.
  void makeresult(const std::vector<KpZTestTrainQuestion>& questions);
  void doBack(const std::shared_ptr<UIButton>& sender);
  void getScore() {}

  // The score circle (for tests and the driver).
  std::shared_ptr<UILabel> scoreLabel() const { return score_; }

 private:
  std::shared_ptr<UILabel> score_;
};
