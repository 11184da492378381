/*
 * Implements the progress overlay. initWithView() builds the spinner and two labels and relays
 * keyboard notifications into a relayout. show() and hide() switch alpha and visibility.
 * layoutSubviews() stacks indicator, label and details label in a column. boxRect() serves both
 * layoutSubviews() and drawRect(), so the painted panel and the subviews agree. It sizes the box
 * from the chosen indicator and texts and lifts it above a visible keyboard on the same window.
 * Every hide ends in done(), which removes the view when asked and runs completionBlock once.
 */
#include "progresshud/ProgressHUD.h"

#include <algorithm>

#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "paint/StylePainter.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UILabel.h"

namespace {
constexpr double kMargin = 20;
constexpr double kPadding = 4;
}  // namespace

ProgressHUD::ProgressHUD(CGRect frame) : UIView(frame) {
  setBackgroundColor(UIColor::clearColor());
  // Alpha 0 keeps it invisible until show(). The subviews are only created here; initWithView()
  // adds them.
  setAlpha(0);
  spinner_ = UIActivityIndicatorView::create(UIActivityIndicatorViewStyle::WhiteLarge);
  spinner_->hidesWhenStopped = false;
  label_ = UILabel::create();
  label_->setFont(UIFont::boldSystemFontOfSize(16));
  label_->setTextColor(UIColor::whiteColor());
  label_->setTextAlignment(NSTextAlignment::Center);
  details_ = UILabel::create();
  details_->setFont(UIFont::boldSystemFontOfSize(12));
  details_->setTextColor(UIColor::whiteColor());
  details_->setTextAlignment(NSTextAlignment::Center);
  details_->setNumberOfLines(0);
}

std::shared_ptr<ProgressHUD> ProgressHUD::initWithView(const std::shared_ptr<UIView>& view) {
  // The frame starts as the view's bounds (zero with no view). layoutSubviews() then keeps it
  // equal to the superview's bounds.
  auto hud = std::make_shared<ProgressHUD>(view ? view->bounds() : CGRectZero);
  hud->addSubview(hud->spinner_);
  hud->addSubview(hud->label_);
  hud->addSubview(hud->details_);
  hud->spinner_->startAnimating();
  // The box moves when the keyboard comes or goes: laid out again once the keyboard stands where
  // it is going (a layout while its observers are told would still find it where it was).
  std::weak_ptr<ProgressHUD> weak = hud;
  for (const auto& name : {UIKeyboardWillShowNotification, UIKeyboardWillHideNotification}) {
    // The block captures only a weak pointer, so the notification centre does not keep the HUD
    // alive. The returned tokens are held in keyboardObservers_.
    hud->keyboardObservers_.push_back(NSNotificationCenter::defaultCenter().addObserverForName(name, nullptr, [weak](const NSNotification&) {
      dispatch_async_main([weak] {
        if (auto self = weak.lock()) {
          self->setNeedsLayout();
          self->setNeedsDisplay();
        }
      });
    }));
  }
  return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const std::shared_ptr<UIView>& view, bool animated) {
  // A null view yields null and no HUD is made.
  if (!view) return nullptr;
  auto hud = initWithView(view);
  hud->removeFromSuperViewOnHide = true;
  view->addSubview(hud);
  hud->show(animated);
  return hud;
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::allHUDsForView(const std::shared_ptr<UIView>& view) {
  std::vector<std::shared_ptr<ProgressHUD>> out;
  if (!view) return out;
  // Only direct subviews that are ProgressHUDs count, in subview order, so back() in HUDForView()
  // is the last one added.
  for (auto& s : view->subviews())
    if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(s)) out.push_back(hud);
  return out;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const std::shared_ptr<UIView>& view) {
  auto all = allHUDsForView(view);
  return all.empty() ? nullptr : all.back();
}

bool ProgressHUD::hideHUDForView(const std::shared_ptr<UIView>& view, bool animated) {
  auto hud = HUDForView(view);
  if (!hud) return false;
  // This forces removal even for a HUD made with initWithView(), where the flag starts false.
  hud->removeFromSuperViewOnHide = true;
  hud->hide(animated);
  return true;
}

std::size_t ProgressHUD::hideAllHUDsForView(const std::shared_ptr<UIView>& view, bool animated) {
  auto all = allHUDsForView(view);
  for (auto& hud : all) {
    hud->removeFromSuperViewOnHide = true;
    hud->hide(animated);
  }
  return all.size();
}

void ProgressHUD::setMode(ProgressHUDMode m) {
  mode_ = m;
  setNeedsLayout();
}

void ProgressHUD::setCustomView(std::shared_ptr<UIView> v) {
  // The old custom view leaves the hierarchy before it is replaced, so it is never shown beside
  // the new one.
  if (customView_) customView_->removeFromSuperview();
  customView_ = std::move(v);
  if (customView_) addSubview(customView_);
  setNeedsLayout();
}

std::string ProgressHUD::labelText() const { return label_->text(); }
void ProgressHUD::setLabelText(const std::string& t) {
  label_->setText(t);
  setNeedsLayout();
}
std::string ProgressHUD::detailsLabelText() const { return details_->text(); }
void ProgressHUD::setDetailsLabelText(const std::string& t) {
  details_->setText(t);
  setNeedsLayout();
}
void ProgressHUD::setLabelFont(std::shared_ptr<UIFont> f) {
  label_->setFont(std::move(f));
  setNeedsLayout();
}
void ProgressHUD::setDetailsLabelFont(std::shared_ptr<UIFont> f) {
  details_->setFont(std::move(f));
  setNeedsLayout();
}

void ProgressHUD::show(bool animated) {
  (void)animated;
  // animated is ignored, so showing is immediate. A pending delayed hide is cancelled first so it
  // cannot hide the HUD just shown.
  if (hideTimer_) NSRunLoop::main().cancelTimer(hideTimer_);
  hideTimer_ = 0;
  shown_ = true;
  setHidden(false);
  setAlpha(1);
  setNeedsLayout();
  // Laying out now puts the box and subviews in place before the next draw.
  layoutIfNeeded();
}

void ProgressHUD::hide(bool animated) {
  (void)animated;
  if (hideTimer_) NSRunLoop::main().cancelTimer(hideTimer_);
  hideTimer_ = 0;
  shown_ = false;
  setAlpha(0);
  done();
}

void ProgressHUD::hide(bool animated, double afterDelay) {
  // A second delayed hide replaces the pending one. The timer holds only a weak pointer, so a HUD
  // released before the delay is neither kept alive nor touched.
  if (hideTimer_) NSRunLoop::main().cancelTimer(hideTimer_);
  std::weak_ptr<UIView> weak = std::static_pointer_cast<UIView>(shared_from_this());
  hideTimer_ = NSRunLoop::main().addTimer(afterDelay, [weak, animated] {
    if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) {
      // hideTimer_ is cleared before hide(), so hide() does not cancel the timer that is running.
      self->hideTimer_ = 0;
      self->hide(animated);
    }
  });
}

void ProgressHUD::done() {
  // keep holds a strong reference so that removeFromSuperview(), which may drop the last other
  // owner, cannot destroy the object while done() runs.
  auto keep = shared_from_this();
  setHidden(true);
  if (removeFromSuperViewOnHide) removeFromSuperview();
  // The block is moved out and cleared before it runs, so it fires once even if it hides again or
  // sets a new completion.
  if (auto block = std::move(completionBlock)) {
    completionBlock = nullptr;
    block();
  }
}

CGRect ProgressHUD::boxRect() const {
  CGRect b = bounds();
  // Text may use the bounds less four margins: two around the box and two inside it. For example,
  // 320-wide bounds give 240.
  double maxText = std::max(0.0, b.size.width - 4 * kMargin);
  std::shared_ptr<UIView> indicator;
  if (mode_ == ProgressHUDMode::CustomView) indicator = customView_;
  else if (mode_ != ProgressHUDMode::Text) indicator = spinner_;
  CGSize is = indicator ? indicator->frame().size : CGSize{0, 0};
  CGSize ls = label_->text().empty() ? CGSize{0, 0} : label_->sizeThatFits({maxText, 0});
  CGSize ds = details_->text().empty() ? CGSize{0, 0} : details_->sizeThatFits({maxText, 0});
  ls.width = std::min(ls.width, maxText);
  double w = std::max({is.width, ls.width, ds.width}) + 2 * kMargin;
  double h = is.height + ls.height + ds.height + 2 * kMargin;
  // Padding goes only between parts that are present: indicator-label when both have height, and
  // before the details when details exist and something is above them.
  if (is.height > 0 && ls.height > 0) h += kPadding;
  if ((is.height > 0 || ls.height > 0) && ds.height > 0) h += kPadding;
  // The box never gets wider than the bounds less one margin per side.
  w = std::min(w, b.size.width - 2 * kMargin);
  double freeHeight = b.size.height;
  auto keyboard = UIKeyboard::shared();
  if (keyboard->isVisible() && window() && keyboard->window() == window()) {
    CGRect covered = convertRectFromView(keyboard->bounds(), keyboard);
    // covered is the keyboard in this view's coordinates. Once its bottom is below the view's top,
    // its top edge caps the free height, clamped to the bounds. E.g. height 568 with the keyboard
    // top at 352 gives freeHeight 352, and a 100-tall box gets y 126.
    if (CGRectGetMaxY(covered) > 0) freeHeight = std::clamp(covered.origin.y, 0.0, freeHeight);
  }
  // The box is centred horizontally. Its y never goes negative, even when the box is taller than
  // the free height.
  return {{(b.size.width - w) / 2, std::max(0.0, (freeHeight - h) / 2)}, {w, h}};
}

void ProgressHUD::layoutSubviews() {
  // The HUD follows the superview's bounds on every layout. A change to dimBackground shows from
  // the next layout.
  if (auto super = superview()) setFrame(super->bounds());
  setBackgroundColor(dimBackground ? UIColor::colorWithWhite(0, 0.4) : UIColor::clearColor());
  CGRect box = boxRect();
  double y = box.origin.y + kMargin;
  double maxText = box.size.width - 2 * kMargin;
  std::shared_ptr<UIView> indicator;
  if (mode_ == ProgressHUDMode::CustomView) indicator = customView_;
  else if (mode_ != ProgressHUDMode::Text) indicator = spinner_;
  // Only the chosen indicator is visible. Every mode other than CustomView and Text, Determinate
  // included, shows the spinner.
  spinner_->setHidden(indicator != spinner_);
  if (customView_) customView_->setHidden(indicator != customView_);
  if (indicator) {
    CGSize s = indicator->frame().size;
    indicator->setFrame({{box.origin.x + (box.size.width - s.width) / 2, y}, s});
    y += s.height + kPadding;
  }
  if (!label_->text().empty()) {
    CGSize s = label_->sizeThatFits({maxText, 0});
    s.width = std::min(s.width, maxText);
    label_->setFrame({{box.origin.x + (box.size.width - s.width) / 2, y}, s});
    y += s.height + kPadding;
  } else {
    // An empty label gets a zero-size frame at the box's centre, so it takes no space.
    label_->setFrame({{CGRectGetMidX(box), y}, {0, 0}});
  }
  CGSize ds = details_->text().empty() ? CGSize{0, 0} : details_->sizeThatFits({maxText, 0});
  details_->setFrame({{box.origin.x + (box.size.width - ds.width) / 2, y}, ds});
}

std::string ProgressHUD::visibleText() const {
  auto l = label_->text(), d = details_->text();
  // Label and details are joined by a newline; if either is empty, the other is returned alone.
  if (l.empty()) return d;
  if (d.empty()) return l;
  return l + "\n" + d;
}

// rect is ignored, and the whole box is painted on each draw.
void ProgressHUD::drawRect(CGRect rect) {
  (void)rect;
  // The box behind the indicator and its texts; the dimming is the view's own colour.
  StylePainter::drawPanel(UIGraphicsGetCurrentContext(), boxRect());
}
