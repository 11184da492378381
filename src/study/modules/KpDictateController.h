#pragma once
// The dictation page (module code 8): one row per word with its number, a button that plays the
// word and a field to write it in, and the red "提交" button. The submit sends every answer in
// one value, closes the attempt, fetches the score and the judged words and pushes the result
// screen; answers refused because their attempt is already scored (a submit whose reply was lost)
// lead to that attempt's result. The page itself shows no verdict. What is typed in each row is
// kept per row on the page, so a row scrolled out of view (or never built) still sends its text.
#include <memory>
#include <string>
#include <vector>

#include "foundation/ObjectClass.h"
#include "network/KpRequestOwner.h"
#include "study/modules/KpDictate.h"
#include "exam/KpZResult.h"
#include "exam/KpZTestTrain.h"
#include "uikit/UITableView.h"
#include "uikit/UITextField.h"
#include "uikit/UIViewController.h"

class UIButton;
class UIImageView;
class UITapGestureRecognizer;
class questionCell;

class KpDictateController : public UIViewController,
                            public UITableViewDataSource,
                            public UITableViewDelegate,
                            public UITextFieldDelegate {
 public:
  OBJECT_CLASS(KpDictateController)

  static constexpr double kRowHeight = 65;

  KpDictate dictate;
  std::weak_ptr<UITableView> questionTable;
  std::weak_ptr<UIImageView> kuang;
  KpZResult result;
  KpZTestTrain testTrain;
  KpZTestTrainGroup testGroup;

  void setDictate(const KpDictate& d) { dictate = d; }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                           const NSIndexPath& indexPath) override;
  void textFieldDidBeginEditing(UITextField& field) override;
  void textFieldDidEndEditing(UITextField& field) override;

  void soudclick(const std::shared_ptr<UIButton>& sender);
  void sub(const std::shared_ptr<UIButton>& sender);
  void viewTapped(const std::shared_ptr<UITapGestureRecognizer>& sender);

  // The text kept for row i ("" for a row never typed in).
  std::string typedText(std::size_t row) const { return row < typed_.size() ? typed_[row] : std::string(); }
  // What the submit sends as the answer value for the current texts.
  std::string answerValue() const;
  bool isSubmitting() const { return requests_.onItsWay("submit"); }

 private:
  void submitAnswers(const std::string& value);
  void submitExam();
  // `refusal`, when given, is why the answers were refused; it is shown when no score is found.
  void fetchScore(const std::string& examId, const std::string& refusal = "");
  void fetchWords(const std::string& examId);
  // Ends the chain: the overlay goes, a toast says why, "提交" works again.
  void stopChain(const std::string& toast);

  std::vector<std::string> typed_;
  std::vector<std::weak_ptr<questionCell>> cells_;
  // Every step of the submit chain goes out under "submit", so the chain is on its way from the
  // tap until its last reply.
  KpRequestOwner requests_;
  // This page sent the attempt's submit once (its reply may have been lost): a later refusal as
  // already submitted is then its own doing, not another device's.
  bool submitSent_ = false;
};
