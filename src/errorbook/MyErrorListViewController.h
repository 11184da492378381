#pragma once
// The read-only wrong-question browser: a set of answered questions (a day's wrong questions, a
// knowledge point's, those of a submitted test) fetched with
// "/Examination/ShowStudentExaminationQuestionList" and shown one question group per page in
// the test frame (title bar without submit, hanging board, swipe pager, its own background
// playlist), each question with the pupil's answer, the right answer and the analysis. Reading
// groups (stem types 7, 13, 17) use the reading view's read-only mode; dictation words the
// answer-result view. Nothing on it takes an answer: its question views take no touches, so the
// answer handlers wired to them never run. Page building lives in
// MyErrorListViewController_Questions.cpp, from the pieces it shares with the training screen
// (KpZQuestionViews).
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "exam/KpZTestTrain.h"
#include "network/KpRequestOwner.h"
#include "uikit/UIViewController.h"

class KpZGroupPager;
class UIButton;
class UIControl;
class UIView;

class MyErrorListViewController : public UIViewController {
 public:
  OBJECT_CLASS(MyErrorListViewController)
  MyErrorListViewController();
  ~MyErrorListViewController() override;

  // Opening properties.
  std::string type, errortime, studentExaminationQuestionId, questionid, knowledgepointid, StudentExaminationId;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The request fields for `type`.
  Value requestFields() const;
  // The group title: while page 0 is built only listening and reading have a kind name;
  // afterwards cloze and grammar fill-in too.
  static std::string groupTitle(long long stemType, long n, bool buildingFirstPage);

  // Wired to the option buttons and blank marks; no touch reaches them on this screen.
  void answerButtonClick(const std::shared_ptr<UIControl>& sender);
  void okButtonClick(const std::shared_ptr<UIControl>& sender);
  void playVideo(const std::shared_ptr<UIControl>& sender);
  void leftBarButtonClick();

  const std::optional<KpZTestTrain>& testTrain() const { return testTrain_; }
  std::shared_ptr<KpZGroupPager> pager() const { return pager_; }
  int currentPage() const;
  // Whether the request has been answered or has failed.
  bool requestDone = false;
  std::map<std::string, std::string> indexWithVideoDic;
  static int playlistIndex;

 private:
  void listReply(const Value& reply);
  void buildPages();
  void calculateSelectedIndex(int page);
  bool musicOn() const;
  // Page building (Questions.cpp).
  std::shared_ptr<UIView> erJiScrollerViewwithInteger(std::size_t page);
  std::shared_ptr<UIView> isScrollerViewWithInteger(std::size_t page);
  std::shared_ptr<UIView> daAnJiheViewWithQuestionList(const KpZTestTrainQuestion& q, int k, std::size_t page);
  std::shared_ptr<UIButton> getButtonWithContent(const std::string& content, CGRect frame, int answerIdx, int questionIdx);
  void addAnalysis(const std::shared_ptr<UIView>& view, const KpZTestTrainQuestion& q);

  std::optional<KpZTestTrain> testTrain_;
  const KpZTestTrainGroup* testGroup_ = nullptr;
  const KpZTestTrainQuestion* questionList_ = nullptr;
  std::shared_ptr<KpZGroupPager> pager_;
  KpRequestOwner requests_;
  bool appeared_ = false;
  double lasty = 0;
};
