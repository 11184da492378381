#pragma once
// A full-screen overlay (nib "PlanWebView") with a web view that loads `url` each time the
// overlay is put on a screen, and a close button that takes it off.
#include <memory>
#include <string>

#include "uikit/UIView.h"

class UIButton;
class UIWebView;

class PlanWebView : public UIView {
 public:
  using UIView::UIView;
  OBJECT_CLASS(PlanWebView)
  void didMoveToSuperview() override;
  void close(const std::shared_ptr<UIButton>& sender);

  std::weak_ptr<UIWebView> webview;
  std::string url;

  static void registerNib();
};
