#pragma once
// The text row of the feedback form (nib "SuggestInputViewCell"): a text view with a hint that
// shows while the text is empty; every change is reported to the delegate.
#include <memory>

#include "accounts/SuggestInputDelegate.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITextView.h"

class SuggestInputViewCell : public UITableViewCell, public UITextViewDelegate {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(SuggestInputViewCell)
  void awakeFromNib();
  void textViewDidChange(UITextView& textView) override;

  std::shared_ptr<UILabel> notice;
  std::shared_ptr<UITextView> input;
  std::weak_ptr<SuggestInputDelegate> delegate;

  static void registerNib();
};
