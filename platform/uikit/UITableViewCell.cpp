/*
 * Builds and lays out one table row. The content view, built-in labels, image view, accessory
 * views and selected background are made on first use, and layoutSubviews places them by reserving
 * room at the edges for the editing controls and the accessory, then fitting the content in
 * between. The delete control, reorder grip and confirmation button come and go with the cell's
 * editing state. Their taps and drags reach the owning table through its cell-only calls, and they
 * find the cell and the table through weak pointers, so an event for a cell or table that is gone
 * is dropped. The separator is made once the cell first gets a table, and it is kept at the bottom
 * edge and in front.
 */
#include "uikit/UITableViewCell.h"

#include <algorithm>

#include "paint/StylePainter.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCellContentView.h"
#include "uikit/UITableViewCellSeparator.h"

namespace {

// Left inset of the labels, gap after the image, gap before the right edge of the labels, and
// extra room beside an accessory view.
constexpr double kMargin = 15;
// Strip kept at the right for the built-in indicator; the 8-point indicator sits 10 points into
// this strip.
constexpr double kDisclosureWidth = 33;

// The grip at the right of a row in editing mode: a drag on it moves the row.
class UITableViewCellReorderControl : public UIView {
 public:
  UITableViewCellReorderControl(const std::shared_ptr<UITableViewCell>& cell, Passkey<UITableViewCell> key)
      : cell_(cell), key_(key) {}
  OBJECT_CLASS(UITableViewCellReorderControl)
  void touchesBegan(const UITouchSet& touches, UIEvent*) override { forward(touches, UITouchPhase::Began); }
  void touchesMoved(const UITouchSet& touches, UIEvent*) override { forward(touches, UITouchPhase::Moved); }
  void touchesEnded(const UITouchSet& touches, UIEvent*) override { forward(touches, UITouchPhase::Ended); }
  void touchesCancelled(const UITouchSet& touches, UIEvent*) override { forward(touches, UITouchPhase::Cancelled); }
  void drawRect(CGRect) override { StylePainter::drawReorderGrip(UIGraphicsGetCurrentContext(), bounds()); }

 private:
  // Drops the event when the cell is gone or no touch came, and otherwise passes the first touch's
  // window point. The cell holds this control strongly, so the control holds the cell weakly; a
  // strong pointer here would keep both alive.
  void forward(const UITouchSet& touches, UITouchPhase phase) {
    auto cell = cell_.lock();
    if (!cell || touches.empty()) return;
    if (auto table = cell->tableView()) table->reorderTouch(key_, cell, phase, touches.front()->windowLocation);
  }
  std::weak_ptr<UITableViewCell> cell_;
  // The passkey the cell handed over, which lets this control make the table's cell-only
  // reorderTouch call.
  Passkey<UITableViewCell> key_;
};

class UITableViewCellDisclosureIndicator : public UIView {
 public:
  using UIView::UIView;
  OBJECT_CLASS(UITableViewCellDisclosureIndicator)
};

class UITableViewCellEditControl : public UIButton {
 public:
  using UIButton::UIButton;
  OBJECT_CLASS(UITableViewCellEditControl)
};

class UITableViewCellDeleteConfirmationButton : public UIButton {
 public:
  using UIButton::UIButton;
  OBJECT_CLASS(UITableViewCellDeleteConfirmationButton)
};

}  // namespace

UITableViewCell::UITableViewCell() : UITableViewCell(UITableViewCellStyle::Default, "") {}

// Starts at 320 x 44 with a white background; the table sets the real frame later.
UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UIView(CGRectMake(0, 0, 320, 44)), reuseIdentifier_(std::move(reuseIdentifier)), style_(style) {
  setBackgroundColor(UIColor::whiteColor());
}

UITableViewCell::~UITableViewCell() = default;

// The separator is made only once, on the first non-null table. Clearing the table keeps it, and
// it is placed at once against the current bounds.
void UITableViewCell::setTableView(const std::shared_ptr<UITableView>& t) {
  table_ = t;
  if (t && !separator_) {
    separator_ = UITableViewCellSeparator::create();
    addSubview(separator_);
    placeSeparator();
  }
}

// A full-width strip kHeight tall along the bottom edge; for 320 x 44 bounds its y is 44 -
// kHeight.
void UITableViewCell::placeSeparator() {
  if (!separator_) return;
  CGRect b = bounds();
  separator_->setFrame(CGRectMake(b.origin.x, CGRectGetMaxY(b) - UITableViewCellSeparator::kHeight, b.size.width,
                                  UITableViewCellSeparator::kHeight));
}

void UITableViewCell::boundsSizeChanged() {
  UIView::boundsSizeChanged();
  placeSeparator();
}

void UITableViewCell::subviewsReordered() {
  // The check stops the separator from being moved again when it is already last among the
  // subviews.
  if (separator_ && !subviews().empty() && subviews().back() != separator_) bringSubviewToFront(separator_);
}

std::shared_ptr<UIView> UITableViewCell::contentView() {
  if (!content_) {
    content_ = std::make_shared<UITableViewCellContentView>(bounds());
    content_->setBackgroundColor(UIColor::clearColor());
    // Goes at index 1 above a background view, or at 0 when there is none, so it sits under every
    // control added later.
    insertSubview(content_, backgroundView_ ? 1 : 0);
  }
  return content_;
}

std::shared_ptr<UILabel> UITableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = UILabel::create();
    // Subtitle uses 16 points and the other styles 17; setNeedsLayout lets the next layout give
    // the label a frame.
    textLabel_->setFont(UIFont::systemFontOfSize(style_ == UITableViewCellStyle::Subtitle ? 16 : 17));
    textLabel_->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

std::shared_ptr<UILabel> UITableViewCell::detailTextLabel() {
  // The Default style has no detail label. Subtitle gets a 12-point black one, while Value1 and
  // Value2 get a 17-point grey one, right-aligned for Value1.
  if (style_ == UITableViewCellStyle::Default) return nullptr;
  if (!detailTextLabel_) {
    detailTextLabel_ = UILabel::create();
    detailTextLabel_->setFont(UIFont::systemFontOfSize(style_ == UITableViewCellStyle::Subtitle ? 12 : 17));
    detailTextLabel_->setTextColor(style_ == UITableViewCellStyle::Subtitle ? UIColor::blackColor()
                                                                             : UIColor::grayColor());
    detailTextLabel_->setBackgroundColor(UIColor::clearColor());
    if (style_ == UITableViewCellStyle::Value1) detailTextLabel_->setTextAlignment(NSTextAlignment::Right);
    contentView()->addSubview(detailTextLabel_);
    setNeedsLayout();
  }
  return detailTextLabel_;
}

std::shared_ptr<UIImageView> UITableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = UIImageView::create();
    // Index 0 of the content view, so the labels draw above the image.
    contentView()->insertSubview(imageView_, 0);
    setNeedsLayout();
  }
  return imageView_;
}

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType t) {
  accessoryType_ = t;
  // Every type other than None shares the same indicator view, so the type is stored but does not
  // change the look here.
  if (t == UITableViewCellAccessoryType::None) {
    if (accessoryIndicator_) accessoryIndicator_->removeFromSuperview();
    accessoryIndicator_ = nullptr;
  } else if (!accessoryIndicator_) {
    accessoryIndicator_ = std::make_shared<UITableViewCellDisclosureIndicator>(CGRectMake(0, 0, 8, 13));
    // Lets touches pass through to the cell.
    accessoryIndicator_->setUserInteractionEnabled(false);
    addSubview(accessoryIndicator_);
  }
  setNeedsLayout();
}

void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> v) {
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(v);
  // In layoutSubviews an accessory view wins over the indicator, which then keeps its old frame.
  if (accessoryView_) addSubview(accessoryView_);
  setNeedsLayout();
}

void UITableViewCell::setBackgroundView(std::shared_ptr<UIView> v) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(v);
  if (backgroundView_) {
    backgroundView_->setFrame(bounds());
    insertSubview(backgroundView_, 0);
  }
  // Puts the selected background back above the new background view when it is showing.
  updateSelectionLook();
}

std::shared_ptr<UIView> UITableViewCell::selectedBackgroundView() {
  if (!selectedBackgroundView_) {
    // Made here but not added as a subview; updateSelectionLook adds it and removes it.
    selectedBackgroundView_ = UIView::create(bounds());
    selectedBackgroundView_->setBackgroundColor(UIColor::colorWithWhite(0.85, 1));
  }
  return selectedBackgroundView_;
}

void UITableViewCell::setSelectedBackgroundView(std::shared_ptr<UIView> v) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  // Passing null makes the next getter call build a new grey view.
  selectedBackgroundView_ = std::move(v);
  updateSelectionLook();
}

void UITableViewCell::updateSelectionLook() {
  // Shown while selected or highlighted, unless the selection style is None.
  bool show = (selected_ || highlighted_) && selectionStyle != UITableViewCellSelectionStyle::None;
  if (!show) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  } else {
    auto sb = selectedBackgroundView();
    sb->setFrame(bounds());
    // Index 1 above a background view, otherwise index 0, so it stays under the content view
    // either way.
    if (sb->superview().get() != this) insertSubview(sb, backgroundView_ ? 1 : 0);
  }
  if (textLabel_) textLabel_->highlighted = show;
  if (detailTextLabel_) detailTextLabel_->highlighted = show;
  setNeedsDisplay();
}

void UITableViewCell::setSelected(bool selected, bool animated) {
  (void)animated;
  selected_ = selected;
  updateSelectionLook();
}

void UITableViewCell::setHighlighted(bool highlighted, bool animated) {
  (void)animated;
  highlighted_ = highlighted;
  updateSelectionLook();
}

void UITableViewCell::setEditing(bool editing, bool animated) {
  (void)animated;
  editing_ = editing;
  // Leaving editing also closes any open delete confirmation.
  if (!editing) hideDeleteConfirmation();
  updateEditingControls();
}

void UITableViewCell::updateEditingControls() {
  auto self = this->self();
  // The edit control is made once, titled "-" for Delete and "+" for Insert. A tap hands the cell
  // to the table's cellEditControlTapped.
  bool wantsEdit = editing_ && editingStyle != UITableViewCellEditingStyle::None;
  if (wantsEdit && !editControl_) {
    editControl_ = std::make_shared<UITableViewCellEditControl>(CGRectMake(0, 0, kEditControlWidth, 44));
    editControl_->setTitle(editingStyle == UITableViewCellEditingStyle::Delete ? "-" : "+", 0);
    std::weak_ptr<UITableViewCell> weak = self;
    editControl_->addAction(
        [weak](const std::shared_ptr<UIControl>&) {
          auto cell = weak.lock();
          if (!cell) return;
          if (auto table = cell->tableView()) table->cellEditControlTapped({}, cell);
        },
        UIControlEventTouchUpInside);
    addSubview(editControl_);
  } else if (!wantsEdit && editControl_) {
    editControl_->removeFromSuperview();
    editControl_ = nullptr;
  }
  bool wantsReorder = editing_ && showsReorderControl;
  // The grip needs self() to yield a shared pointer, because it holds the cell weakly.
  if (wantsReorder && !reorderControl_ && self) {
    reorderControl_ = std::make_shared<UITableViewCellReorderControl>(self, Passkey<UITableViewCell>{});
    addSubview(reorderControl_);
  } else if (!wantsReorder && reorderControl_) {
    reorderControl_->removeFromSuperview();
    reorderControl_ = nullptr;
  }
  setNeedsLayout();
  // Lays out at once, so the controls have frames before the next layout pass.
  layoutSubviews();
}

void UITableViewCell::showDeleteConfirmation(const std::string& title) {
  // The button is built once and only its title changes on later calls; a tap hands the cell to
  // cellDeleteConfirmed.
  if (!confirmButton_) {
    confirmButton_ = std::make_shared<UITableViewCellDeleteConfirmationButton>(CGRectZero);
    confirmButton_->setBackgroundColor(UIColor::redColor());
    confirmButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    std::weak_ptr<UITableViewCell> weak = self();
    confirmButton_->addAction(
        [weak](const std::shared_ptr<UIControl>&) {
          auto cell = weak.lock();
          if (!cell) return;
          if (auto table = cell->tableView()) table->cellDeleteConfirmed({}, cell);
        },
        UIControlEventTouchUpInside);
    addSubview(confirmButton_);
  }
  confirmButton_->setTitle(title, UIControlStateNormal);
  layoutSubviews();
}

void UITableViewCell::hideDeleteConfirmation() {
  // Does nothing when no confirmation is showing.
  if (!confirmButton_) return;
  confirmButton_->removeFromSuperview();
  confirmButton_ = nullptr;
  setNeedsLayout();
  layoutSubviews();
}

void UITableViewCell::layoutSubviews() {
  CGRect b = bounds();
  double left = 0;
  double right = 0;
  if (editControl_) {
    editControl_->setFrame(CGRectMake(0, 0, kEditControlWidth, b.size.height));
    // Content is pushed right by the control width only when shouldIndentWhileEditing is set.
    if (shouldIndentWhileEditing) left = kEditControlWidth;
  }
  if (reorderControl_) {
    right += kReorderControlWidth;
    reorderControl_->setFrame(CGRectMake(b.size.width - right, 0, kReorderControlWidth, b.size.height));
  }
  // Accessories are hidden while editing, so they take no room then. Outside editing, a 320-wide
  // cell with the indicator gets right = 33 and content 287 wide.
  if (!editing_) {
    if (accessoryView_) {
      CGSize s = accessoryView_->bounds().size;
      right += s.width + kMargin;
      accessoryView_->setFrame(CGRectMake(b.size.width - right, (b.size.height - s.height) / 2, s.width, s.height));
      accessoryView_->setHidden(false);
    } else if (accessoryIndicator_) {
      right += kDisclosureWidth;
      accessoryIndicator_->setFrame(CGRectMake(b.size.width - right + 10, (b.size.height - 13) / 2, 8, 13));
      accessoryIndicator_->setHidden(false);
    }
  } else {
    if (accessoryView_) accessoryView_->setHidden(true);
    if (accessoryIndicator_) accessoryIndicator_->setHidden(true);
  }
  double shift = 0;
  if (confirmButton_) {
    CGSize fit = confirmButton_->sizeThatFits(b.size);
    // A title that fits in 40 points gives max(74, 70) = 74; one that fits in 60 gives 90.
    double w = std::max(74.0, fit.width + 30);
    shift = w;
    confirmButton_->setFrame(CGRectMake(b.size.width - w, 0, w, b.size.height));
  }
  if (backgroundView_) backgroundView_->setFrame(b);
  if (selectedBackgroundView_ && selectedBackgroundView_->superview().get() == this) selectedBackgroundView_->setFrame(b);
  if (!content_) return;
  // The confirmation moves the content left by the button width without narrowing it, so the
  // content slides under the button. In editing mode with both controls, left = 38 and right = 38,
  // giving content at x 38 that is 244 wide in a 320-wide cell.
  CGRect content = CGRectMake(b.origin.x + left - shift, b.origin.y, std::max(0.0, b.size.width - left - right),
                              b.size.height);
  content_->setFrame(content);

  // The built-in labels and image, when used.
  double w = content.size.width, h = content.size.height;
  double x = kMargin;
  // The image is scaled to the content height, keeping its aspect ratio. An 80 x 88 image in a
  // 44-high row becomes 40 x 44, and the labels start at 15 + 40 + 15 = 70. An image with zero
  // height keeps its width.
  if (imageView_ && imageView_->image()) {
    CGSize s = imageView_->image()->size();
    double ih = std::min(s.height, h);
    double iw = s.height > 0 ? s.width * ih / s.height : s.width;
    imageView_->setFrame(CGRectMake(kMargin, (h - ih) / 2, iw, ih));
    x = kMargin + iw + kMargin;
  } else if (imageView_) {
    imageView_->setFrame(CGRectZero);
  }
  // Room left for the labels after the left offset and the right margin, never below 0.
  double avail = std::max(0.0, w - x - kMargin);
  switch (style_) {
    case UITableViewCellStyle::Subtitle:
      // The text label sits 20 high just above the middle and the detail label 16 high from the
      // middle down; with h = 44 they start at y 2 and 22.
      if (textLabel_) textLabel_->setFrame(CGRectMake(x, h / 2 - 20, avail, 20));
      if (detailTextLabel_) detailTextLabel_->setFrame(CGRectMake(x, h / 2, avail, 16));
      break;
    case UITableViewCellStyle::Value1:
    case UITableViewCellStyle::Value2:
      // Each label gets half of the width, the detail label taking the right half.
      if (textLabel_) textLabel_->setFrame(CGRectMake(x, 0, avail / 2, h));
      if (detailTextLabel_) detailTextLabel_->setFrame(CGRectMake(x + avail / 2, 0, avail / 2, h));
      break;
    case UITableViewCellStyle::Default:
      if (textLabel_) textLabel_->setFrame(CGRectMake(x, 0, avail, h));
      break;
  }
}
