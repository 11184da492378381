#pragma once
// The writing page (module code 6): the requirements, the reference patterns and the training
// text with its numbered blanks "⑴".."⒇", under which the answers stand as chips. A chip is
// dragged (a marker follows the finger; the chip stays) onto a blank: on its own blank its text
// fills the blank and the chip is done; on another open blank it fills that one and the chip is
// disabled. Nothing is sent or scored.
#include <memory>
#include <optional>
#include <string>

#include "foundation/ObjectClass.h"
#include "quartz/CGGeometry.h"
#include "study/KpWriting.h"
#include "uikit/UIViewController.h"

class DragButton;
class UILabel;
class UIPanGestureRecognizer;
class UIScrollView;
class UIView;

class KpWriteController : public UIViewController {
 public:
  OBJECT_CLASS(KpWriteController)

  KpWriting writing;
  std::shared_ptr<UILabel> questionLabel;
  // The marker of the drag in progress.
  std::shared_ptr<UIView> selectview;
  double height = 0;

  void setWriting(const KpWriting& w) { writing = w; }

  void viewDidLoad() override;
  void writeView();
  void move(const std::shared_ptr<UIPanGestureRecognizer>& pan);
  // The marker of blank k (1..20); none outside.
  static std::optional<std::string> getAnswerWithNum(long long k);
  // Where blank k's marker stands in the training box (the zero rect when it is not in the text).
  CGRect getAnswerWithNumber(long long k) const;
  bool checkNumberIsValid(long long k) const;
  // The frame widened by its own width on both sides, exact in height; strict.
  static bool checkPointIsInRectWithPoint(CGPoint p, CGRect rect);
  void answerButtonClick() {}

  // The page's scroll view and training box (after the view has loaded).
  std::shared_ptr<UIScrollView> scrollView;
  std::shared_ptr<UIView> trainingBox;

 private:
  void drop(const std::shared_ptr<DragButton>& chip);
};
