#pragma once
// A teacher's class card (nib "KpTeacherClassCell", reuse id "KpTeacherClassCellID", 200 x 291):
// the class name (up to two lines), its QR picture and three buttons, which report 1000
// (members), 1001 (tasks) and 1002 (dissolve) to `block`.
#include <functional>
#include <memory>
#include <string>

#include "uikit/UICollectionViewCell.h"

class UIButton;
class UIImageView;
class UILabel;

class KpTeacherClassCell : public UICollectionViewCell {
 public:
  using UICollectionViewCell::UICollectionViewCell;
  OBJECT_CLASS(KpTeacherClassCell)

  std::shared_ptr<UILabel> classNameLabel;  // the nib's outlet "className"
  std::shared_ptr<UIImageView> imgQRCode;
  std::shared_ptr<UIButton> quit;
  std::shared_ptr<UIButton> memberBtn;
  std::shared_ptr<UIButton> taskBtn;
  std::string classid;
  std::function<void(int)> block;

  void tapClassMemberBtn();
  void tapTaskBtn();
  void tapDisbandBtn();

  static void registerNib();
};
