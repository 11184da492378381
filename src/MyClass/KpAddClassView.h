#pragma once
// The create-class form (nib "KpAddClassView"): class name, teacher's name and mobile, and OK
// (`block` 2000) and cancel (`block` 2001, then the three fields are emptied). A touch on the
// form ends editing.
#include <functional>
#include <memory>

#include "uikit/UIView.h"

class UIButton;
class UITextField;

class KpAddClassView : public UIView {
 public:
  using UIView::UIView;
  OBJECT_CLASS(KpAddClassView)

  std::shared_ptr<UITextField> classNameField;  // the nib's outlet "className"
  std::shared_ptr<UITextField> teacherName;
  std::shared_ptr<UITextField> teacherMobile;
  std::shared_ptr<UIButton> okBtn;
  std::shared_ptr<UIButton> canclelBtn;
  std::function<void(int)> block;
  // What the form shows, 300 wide, kept in the middle of the form's width.
  std::shared_ptr<UIView> panel;

  void okBtnAction();
  void cancelBtn();
  void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
  void layoutSubviews() override;

  static void registerNib();
};
