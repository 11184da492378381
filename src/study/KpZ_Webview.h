#pragma once
// A web view carrying a second integer tag, like KpZ_Button's `newTag`: the week cards of the
// study plan put their owner's carousel tag there.
#include "web/UIWebView.h"

class KpZ_Webview : public UIWebView {
 public:
  OBJECT_CLASS(KpZ_Webview)
  using UIWebView::UIWebView;

  int newTag = 0;
};
