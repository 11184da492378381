#pragma once
// A web page shown as styled text. A page comes from one load: a request (fetched with the HTTP
// client on a background queue; http and https only) or an HTML string. The markup goes through
// the safe HTML converter: no script ever runs, and links are shown but never followed, so the
// first load is the only navigation. Pictures load through the image cache. The delegate hears
// about loads on the main queue.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uikit/UIView.h"
#include "web/HTMLConverter.h"
#include "web/NSURLRequest.h"

class UIWebView;
class UILabel;
class UIImageView;

enum class UIWebViewNavigationType { LinkClicked = 0, FormSubmitted = 1, BackForward = 2, Reload = 3, FormResubmitted = 4, Other = 5 };

class UIWebViewDelegate {
 public:
  virtual ~UIWebViewDelegate() = default;
  // Asked before a request load starts; NO cancels it.
  virtual bool webView_shouldStartLoadWithRequest(UIWebView& webView, const NSURLRequest& request,
                                                  UIWebViewNavigationType type) {
    (void)webView, (void)request, (void)type;
    return true;
  }
  virtual void webViewDidStartLoad(UIWebView& webView) { (void)webView; }
  virtual void webViewDidFinishLoad(UIWebView& webView) { (void)webView; }
  virtual void webView_didFailLoadWithError(UIWebView& webView, const std::string& error) { (void)webView, (void)error; }
};

class UIWebView : public UIView {
 public:
  UIWebView();
  explicit UIWebView(CGRect frame);
  OBJECT_CLASS(UIWebView)

  // Loads the page at the request's URL. A request without a URL loads nothing; a scheme other
  // than http or https fails without any access.
  void loadRequest(const NSURLRequest& request);
  // Shows the markup; relative picture addresses resolve against baseURL when given.
  void loadHTMLString(const std::string& html, const std::optional<NSURL>& baseURL = std::nullopt);
  void reload();
  void stopLoading();
  bool isLoading() const { return loading_; }
  // The request of the last load started by loadRequest (absent after loadHTMLString).
  const std::optional<NSURLRequest>& request() const { return request_; }

  // Understands one statement only, the body's font size:
  //   document.getElementsByTagName('body')[0].style.fontSize='13px'
  // and answers its value ("13px"). Anything else does nothing and answers "".
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script);

  std::weak_ptr<UIWebViewDelegate> delegate;
  bool scalesPageToFit = false;

  // What the page shows now.
  const HTMLContent& content() const { return content_; }
  std::string pageText() const { return content_.text.string(); }
  double bodyFontSize() const { return bodyFontSize_; }
  // Vertical scrolling of the page within the view (clamped to the page's height).
  CGFloat contentOffsetY() const { return offsetY_; }
  void setContentOffsetY(CGFloat y);
  CGFloat contentHeight() const { return contentHeight_; }

  // A link of the page (by its index in content().links) asked to open, as a tap on it would.
  // Links are never followed: the delegate is not asked, nothing loads, and false is returned.
  bool openLink(std::size_t index);
  // The absolute address of a picture or link of the page, resolved against the page's URL;
  // "" for a relative address on a page without one.
  std::string resolveURL(const std::string& address) const;

  void layoutSubviews() override;
  void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
  void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
  // The page takes its touches (a drag scrolls it); they do not travel up the chain.
  void touchesEnded(const UITouchSet& touches, UIEvent* event) override { (void)touches, (void)event; }
  void touchesCancelled(const UITouchSet& touches, UIEvent* event) override { (void)touches, (void)event; }

 private:
  void show(const std::string& html);
  void rebuild();
  void finishLoad(std::uint64_t generation, const std::optional<std::string>& body, const std::string& error);

  HTMLContent content_;
  std::string html_;
  std::optional<NSURL> base_;
  std::optional<NSURLRequest> request_;
  std::optional<std::string> lastHTML_;
  double bodyFontSize_ = 16;
  bool loading_ = false;
  std::uint64_t generation_ = 0;
  std::shared_ptr<UIView> contentView_;
  std::vector<std::shared_ptr<UIView>> blocks_;
  std::vector<HTMLParagraphBox> boxes_;  // where each of blocks_ stands
  CGFloat offsetY_ = 0;
  CGFloat contentHeight_ = 0;
  CGFloat lastTouchY_ = 0;
};
