/*
 * Registers a nib whose factory builds the overlay itself: a white full-screen PlanWebView with a
 * web view below a 44-point top strip and a "关闭" button in that strip. Adding the overlay to a
 * view loads url, and close removes it again.
 */
#include "accounts/PlanWebView.h"

#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"
#include "web/UIWebView.h"

void PlanWebView::registerNib() {
  if (UINib::hasNib("PlanWebView")) return;
  UINib::registerNib("PlanWebView", [](const std::shared_ptr<void>&) {
    const CGRect screen = UIScreen::mainScreen().bounds();
    auto overlay = std::make_shared<PlanWebView>(screen);
    overlay->setBackgroundColor(UIColor::whiteColor());
    auto web = UIWebView::create(CGRectMake(0, 44, screen.size.width, screen.size.height - 44));
    overlay->addSubview(web);
    // Held weakly; the overlay's subview list keeps the web view alive.
    overlay->webview = web;
    auto close = UIButton::buttonWithType(UIButtonType::Custom);
    close->setFrame(CGRectMake(screen.size.width - 54, 7, 44, 30));
    close->setTitle("关闭", UIControlStateNormal);
    close->setTitleColor(UIColor::darkGrayColor(), UIControlStateNormal);
    close->addTarget(overlay, &PlanWebView::close, UIControlEventTouchUpInside);
    overlay->addSubview(close);
    return std::vector<std::shared_ptr<UIView>>{overlay};
  });
}

void PlanWebView::didMoveToSuperview() {
  UIView::didMoveToSuperview();
  // This also runs on removal, when superview is null, and then nothing loads.
  if (!superview()) return;
  if (auto web = webview.lock()) web->loadRequest(NSURLRequest::requestWithURLString(url));
}

void PlanWebView::close(const std::shared_ptr<UIButton>&) { removeFromSuperview(); }
