#pragma once
// A web view carrying a second integer tag, like KpZ_Button's `newTag`: the week cards of the
// study plan put their owner's carousel tag there.
#include "web/UIWebView.h"

class KpZ_Webview : public UIWebView {
 public:
  using UIWebView::UIWebView;
  static std::shared_ptr<KpZ_Webview> create(CGRect frame = {}) { return std::make_shared<KpZ_Webview>(frame); }
  std::string className() const override { return "KpZ_Webview"; }

  int newTag = 0;
};
