#include "MyClass/KpAddClassView.h"

#include "MyClass/KpClassLook.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UITextField.h"

void KpAddClassView::okBtnAction() {
  auto keep = self();
  if (block) block(2000);
}

void KpAddClassView::cancelBtn() {
  auto keep = self();
  if (block) block(2001);
  classNameField->setText("");
  teacherName->setText("");
  teacherMobile->setText("");
}

void KpAddClassView::touchesBegan(const UITouchSet& touches, UIEvent* event) {
  endEditing(true);
  UIView::touchesBegan(touches, event);
}

void KpAddClassView::registerNib() {
  if (UINib::hasNib("KpAddClassView")) return;
  UINib::registerNib("KpAddClassView", [](const std::shared_ptr<void>&) {
    auto form = KpAddClassView::create(CGRectMake(0, 0, 325, 550));
    auto board = UIImageView::create(CGRectMake(0, 60, 325, 330));
    board->setImage(UIImage::imageNamed("m20"));
    board->setUserInteractionEnabled(true);
    form->addSubview(board);
    auto heading = KpClassLook::title(CGRectMake(0, 75, 325, 30));
    heading->setText("创建班级");
    form->addSubview(heading);
    struct Row {
      const char* caption;
      const char* placeholder;
      std::shared_ptr<UITextField> KpAddClassView::*field;
    };
    const Row rows[] = {{"班级名称", "请输入班级名称", &KpAddClassView::classNameField},
                        {"教师姓名", "", &KpAddClassView::teacherName},
                        {"教师手机", "", &KpAddClassView::teacherMobile}};
    double y = 125;
    for (const auto& r : rows) {
      auto caption = KpClassLook::label(CGRectMake(25, y, 80, 34), 15);
      caption->setText(r.caption);
      form->addSubview(caption);
      auto field = std::make_shared<UITextField>(CGRectMake(105, y, 195, 34));
      field->setPlaceholder(r.placeholder);
      field->setFont(UIFont::systemFontOfSize(15));
      field->borderStyle = UITextBorderStyle::RoundedRect;
      field->setBackgroundColor(UIColor::whiteColor());
      form->addSubview(field);
      (*form).*(r.field) = field;
      y += 52;
    }
    form->okBtn = KpClassLook::button("确定", CGRectMake(40, 300, 110, 40));
    form->okBtn->addTarget(form, &KpAddClassView::okBtnAction, UIControlEventTouchUpInside);
    form->canclelBtn = KpClassLook::button("取消", CGRectMake(175, 300, 110, 40));
    form->canclelBtn->addTarget(form, &KpAddClassView::cancelBtn, UIControlEventTouchUpInside);
    form->addSubview(form->okBtn);
    form->addSubview(form->canclelBtn);
    return std::vector<std::shared_ptr<UIView>>{form};
  });
}
