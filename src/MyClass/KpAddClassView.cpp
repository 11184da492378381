/*
 * Builds the create-class form in code and registers it as the nib "KpAddClassView". The form
 * reports its two buttons through `block`. A 300 by 550 panel holds a board picture, a title,
 * three caption and field rows built from a table of member pointers, and the OK and cancel
 * buttons. `layoutSubviews` keeps the panel centred across the form's width.
 */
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
  // `keep` holds the form alive while `block` runs, in case `block` drops the last other reference
  // to it.
  auto keep = self();
  if (block) block(2000);
}

void KpAddClassView::cancelBtn() {
  auto keep = self();
  if (block) block(2001);
  // The fields are emptied only after `block` has run, so `block` can still read what was typed.
  classNameField->setText("");
  teacherName->setText("");
  teacherMobile->setText("");
}

void KpAddClassView::touchesBegan(const UITouchSet& touches, UIEvent* event) {
  endEditing(true);
  UIView::touchesBegan(touches, event);
}

void KpAddClassView::layoutSubviews() {
  UIView::layoutSubviews();
  // The form spans the screen's width; its panel stays in the middle.
  if (panel) panel->setFrame(CGRectMake((bounds().size.width - panel->width()) / 2, 0, panel->width(), panel->height()));
}

void KpAddClassView::registerNib() {
  // Registering a second time does nothing, so `registerAll` can be called more than once.
  if (UINib::hasNib("KpAddClassView")) return;
  UINib::registerNib("KpAddClassView", [](const std::shared_ptr<void>&) {
    // The page moves up by okBtn's y + 70 - (its height - 216) when a field takes the keyboard
    // (and the form, 550 high, is centred on the page): OK sits close enough under the fields
    // that the first one stays on a 480-point screen.
    auto form = KpAddClassView::create(CGRectMake(0, 0, 300, 550));
    form->panel = UIView::create(CGRectMake(0, 0, 300, 550));
    form->addSubview(form->panel);
    auto board = UIImageView::create(CGRectMake(0, 100, 300, 230));
    board->setImage(UIImage::imageNamed("m20"));
    board->setUserInteractionEnabled(true);
    form->panel->addSubview(board);
    auto heading = KpClassLook::title(CGRectMake(0, 110, 300, 30));
    heading->setText("创建班级");
    form->panel->addSubview(heading);
    struct Row {
      const char* caption;
      const char* placeholder;
      // A pointer to a member lets one loop store each new field in its own outlet.
      std::shared_ptr<UITextField> KpAddClassView::*field;
    };
    const Row rows[] = {{"班级名称", "请输入班级名称", &KpAddClassView::classNameField},
                        {"教师姓名", "", &KpAddClassView::teacherName},
                        {"教师手机", "", &KpAddClassView::teacherMobile}};
    // The rows sit at y 150, 190 and 230, each 34 high, inside the board picture, which spans y
    // 100 to 330.
    double y = 150;
    for (const auto& r : rows) {
      auto caption = KpClassLook::label(CGRectMake(15, y, 75, 34), 15);
      caption->setText(r.caption);
      form->panel->addSubview(caption);
      auto field = std::make_shared<UITextField>(CGRectMake(90, y, 195, 34));
      field->setPlaceholder(r.placeholder);
      field->setFont(UIFont::systemFontOfSize(15));
      field->borderStyle = UITextBorderStyle::RoundedRect;
      field->setBackgroundColor(UIColor::whiteColor());
      form->panel->addSubview(field);
      (*form).*(r.field) = field;
      y += 40;
    }
    // Both buttons sit at y 274, 10 points under the last row, which ends at 264.
    form->okBtn = KpClassLook::button("确定", CGRectMake(30, 274, 110, 40));
    form->okBtn->addTarget(form, &KpAddClassView::okBtnAction, UIControlEventTouchUpInside);
    form->canclelBtn = KpClassLook::button("取消", CGRectMake(160, 274, 110, 40));
    form->canclelBtn->addTarget(form, &KpAddClassView::cancelBtn, UIControlEventTouchUpInside);
    form->panel->addSubview(form->okBtn);
    form->panel->addSubview(form->canclelBtn);
    return std::vector<std::shared_ptr<UIView>>{form};
  });
}
