/*
 * Builds the feedback form's text row under its nib name and links its text view to the cell. The
 * builder lays the hint label over the text view and calls awakeFromNib, which makes the cell the
 * text view's delegate. From then on, each edit passes the whole text to the form's delegate and
 * hides the hint unless the text is empty.
 */
#include "accounts/SuggestInputViewCell.h"

#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void SuggestInputViewCell::registerNib() {
  if (UINib::hasNib("SuggestInputViewCell")) return;
  UINib::registerNib("SuggestInputViewCell", [](const std::shared_ptr<void>&) {
    const double w = UIScreen::mainScreen().bounds().size.width;
    auto cell = std::make_shared<SuggestInputViewCell>(UITableViewCellStyle::Default, "");
    cell->setFrame(CGRectMake(0, 0, w, 100));
    cell->input = UITextView::create(CGRectMake(15, 5, w - 30, 90));
    cell->input->accessibilityLabel = "反馈内容";
    cell->notice = UILabel::create(CGRectMake(20, 10, w - 40, 20));
    cell->notice->setText("请输入您的意见或建议");
    cell->notice->setFont(UIFont::systemFontOfSize(13));
    cell->notice->setTextColor(UIColor::lightGrayColor());
    // The hint sits on top of the text view, so it must pass touches through, or taps on it would
    // not reach the text view.
    cell->notice->setUserInteractionEnabled(false);
    cell->contentView()->addSubview(cell->input);
    cell->contentView()->addSubview(cell->notice);
    cell->awakeFromNib();
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}

void SuggestInputViewCell::awakeFromNib() {
  // The cell can serve as the text view's delegate because it derives from UITextViewDelegate.
  input->delegate = std::static_pointer_cast<UITextViewDelegate>(self());
}

void SuggestInputViewCell::textViewDidChange(UITextView& textView) {
  const std::string text = textView.text();
  if (auto d = delegate.lock()) d->didfinishinputWithValue(text);
  // The hint follows every edit: typing "a" hides it, and deleting back to "" shows it again.
  notice->setHidden(!text.empty());
}
