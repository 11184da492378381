#pragma once
// A pupil's class card (nib "KpStudentClassCell", reuse id "KpStudentClassCell", 200 x 291): the
// class name and four buttons, which report 3000 (tasks), 3001 (challenges), 3002 (classmates)
// and 3003 (leave) to `block`.
#include <functional>
#include <memory>
#include <string>

#include "uikit/UICollectionViewCell.h"

class UIButton;
class UILabel;

class KpStudentClassCell : public UICollectionViewCell {
 public:
  using UICollectionViewCell::UICollectionViewCell;
  OBJECT_CLASS(KpStudentClassCell)

  std::shared_ptr<UILabel> classNameLbl;
  std::string classid;
  std::function<void(int)> block;

  void clickTask();
  void clickChange();
  void clickMember();
  void clickQuit();

  static void registerNib();
};
