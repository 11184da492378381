/*
 * Shows an HTML page as native labels and image views stacked in one content view that is shifted
 * up to scroll. loadRequest fetches http or https pages on a background queue, and loadHTMLString
 * takes markup directly. Each load bumps generation_, and every callback it posts carries that
 * number, so finishLoad ignores all but the latest load; stopLoading bumps it too. show keeps the
 * markup, rebuild converts it with HTMLConverter and cuts the text into blocks at images and at
 * changes of alignment or paragraph box, and layoutSubviews stacks those blocks top to bottom. The
 * only script understood is one statement that sets the body's font size in px.
 */
#include "web/UIWebView.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <vector>

#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "foundation/NSRunLoop.h"
#include "foundation/Value.h"
#include "net/HTTPClient.h"
#include "net/ImageCache.h"
#include "net/WebImage.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace {

// Larger pages are refused rather than laid out.
constexpr std::size_t kMaxPageBytes = 8 * 1024 * 1024;

// True only for an http or https URL with a non-empty host; loadRequest fails every other URL
// without fetching it.
bool isWebScheme(const std::optional<NSURL>& url) {
  return url && (url->scheme() == "http" || url->scheme() == "https") && !url->host().empty();
}

// Bytes that are not UTF-8 are read as Latin-1, so any page shows as some text.
std::string latin1ToUtf8(const std::string& bytes) {
  // Reserves the worst case, where every byte is 0x80 or above and becomes two bytes.
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Two-byte UTF-8 for code points 0x80 to 0xFF; for example 0xE9 gives 0xC3 (0xC0 | 3) and
      // 0xA9 (0x80 | 0x29).
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Drops leading and trailing line breaks of a UTF-16 range of the text.
NSRange trimLines(const std::string& text, NSRange r) {
  // Indices are UTF-16 units, matching NSRange, so each check reads one unit and not one byte.
  auto at = [&](std::size_t i) { return utf16Substring(text, i, 1); };
  while (r.length > 0 && at(r.location) == "\n") ++r.location, --r.length;
  while (r.length > 0 && at(r.location + r.length - 1) == "\n") --r.length;
  return r;
}

}  // namespace

UIWebView::UIWebView() : UIWebView(CGRect{}) {}

// Clipping hides the part of the content view that is moved above the top by the scroll offset.
UIWebView::UIWebView(CGRect frame) : UIView(frame) {
  setClipsToBounds(true);
  setBackgroundColor(UIColor::whiteColor());
}

void UIWebView::loadRequest(const NSURLRequest& request) {
  // Text that was not a URL: nothing happens at all.
  if (!request.URL()) return;
  // The delegate can refuse the load before any state changes.
  if (auto d = delegate.lock()) {
    if (!d->webView_shouldStartLoadWithRequest(*this, request, UIWebViewNavigationType::Other)) return;
  }
  request_ = request;
  base_ = request.URL();
  lastHTML_.reset();
  // Callbacks posted by earlier loads still carry their old number and are dropped from here on.
  std::uint64_t generation = ++generation_;
  loading_ = true;
  std::weak_ptr<UIWebView> weak = weakSelf();
  // The start notice is posted, not sent at once, so it arrives after this call returns, and it is
  // skipped if another load has begun since.
  dispatch_async_main([weak, generation] {
    auto self = weak.lock();
    if (!self || self->generation_ != generation) return;
    if (auto d = self->delegate.lock()) d->webViewDidStartLoad(*self);
  });
  std::string url = request.URL()->absoluteString();
  if (!isWebScheme(request.URL())) {
    // This closure does not check the generation itself; finishLoad does.
    dispatch_async_main([weak, generation, url] {
      if (auto self = weak.lock()) self->finishLoad(generation, std::nullopt, "unsupported URL: " + url);
    });
    return;
  }
  double timeout = request.timeoutInterval;
  // The fetch runs off the main thread and captures the view only weakly, so a view freed
  // meanwhile gets no result.
  DispatchQueue::global()->async([weak, generation, url, timeout] {
    auto body = HTTPClient::dataWithContentsOfURL(url, timeout);
    std::string error = body ? "" : "could not load " + url;
    // An oversized page is treated as a failed load.
    if (body && body->size() > kMaxPageBytes) {
      body.reset();
      error = "page too large: " + url;
    }
    dispatch_async_main([weak, generation, body, error] {
      if (auto self = weak.lock()) self->finishLoad(generation, body, error);
    });
  });
}

void UIWebView::loadHTMLString(const std::string& html, const std::optional<NSURL>& baseURL) {
  // At most one of request_ and lastHTML_ is set, and reload replays whichever one it is.
  request_.reset();
  base_ = baseURL;
  lastHTML_ = html;
  std::uint64_t generation = ++generation_;
  loading_ = true;
  std::weak_ptr<UIWebView> weak = weakSelf();
  // The markup is not fetched, so the start notice and the finish are sent from the same
  // main-queue block.
  dispatch_async_main([weak, generation, html] {
    auto self = weak.lock();
    if (!self || self->generation_ != generation) return;
    if (auto d = self->delegate.lock()) d->webViewDidStartLoad(*self);
    self->finishLoad(generation, html, "");
  });
}

void UIWebView::finishLoad(std::uint64_t generation, const std::optional<std::string>& body, const std::string& error) {
  // A load that was replaced or stopped ends here without any delegate call.
  if (generation != generation_) return;
  loading_ = false;
  // Holds a strong reference to the view while the delegate calls below run.
  auto keep = self();
  if (!body) {
    NSLog("web view: " + error);
    if (auto d = delegate.lock()) d->webView_didFailLoadWithError(*this, error);
    return;
  }
  show(*body);
  if (auto d = delegate.lock()) d->webViewDidFinishLoad(*this);
}

void UIWebView::reload() {
  if (lastHTML_) {
    loadHTMLString(*lastHTML_, base_);
  } else if (request_) {
    // A copy, because loadRequest assigns request_ from its argument, which would otherwise be
    // request_ itself.
    NSURLRequest again = *request_;
    loadRequest(again);
  }
}

void UIWebView::stopLoading() {
  // Pending fetches keep running, but their results are dropped by the generation check, and the
  // delegate hears nothing.
  ++generation_;
  loading_ = false;
}

namespace {

// Reads one statement left to right: white space may stand between any two of its tokens.
class StatementScanner {
 public:
  // The read position only moves forward; a failed token or exactly leaves it unchanged.
  explicit StatementScanner(std::string_view text) : text_(text) {}

  void skipSpace() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  // The token (after any white space) when it comes next.
  bool token(std::string_view word) {
    skipSpace();
    return exactly(word);
  }
  // The text when it comes next, with no white space before it.
  bool exactly(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  // A quote mark (' or ") after any white space: 0 when none comes.
  char quote() {
    skipSpace();
    if (at_ < text_.size() && (text_[at_] == '\'' || text_[at_] == '"')) return text_[at_++];
    return 0;
  }
  // Digits with an optional fraction of digits ("13", "13.5"), after any white space.
  std::string_view number() {
    skipSpace();
    const std::size_t start = at_;
    auto digits = [&] {
      const std::size_t from = at_;
      while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
      return at_ > from;
    };
    if (!digits()) return {};
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      // A point must be followed by digits: "13." gives an empty view.
      if (!digits()) return {};
    }
    return text_.substr(start, at_ - start);
  }
  bool atEnd() {
    skipSpace();
    return at_ == text_.size();
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The size in px that `document.getElementsByTagName('body')[0].style.fontSize = 'Npx';` sets,
// or an empty view when the script is anything else.
std::string_view bodyFontSizeStatement(std::string_view script) {
  // For example, "document.getElementsByTagName('body')[0].style.fontSize = '14px';" gives "14".
  // White space is allowed between tokens and before "px", but not inside the quoted name.
  StatementScanner s(script);
  for (std::string_view word : {"document", ".", "getElementsByTagName", "("})
    if (!s.token(word)) return {};
  const char nameQuote = s.quote();
  // The closing quote must match the opening one, so 'body" is refused.
  if (!nameQuote || !s.exactly("body") || !s.exactly(std::string_view(&nameQuote, 1))) return {};
  for (std::string_view word : {")", "[", "0", "]", ".", "style", ".", "fontSize", "="})
    if (!s.token(word)) return {};
  const char valueQuote = s.quote();
  if (!valueQuote) return {};
  const std::string_view size = s.number();
  if (size.empty() || !s.token("px") || !s.token(std::string_view(&valueQuote, 1))) return {};
  // The closing semicolon is optional, but nothing else may follow it.
  s.token(";");
  return s.atEnd() ? size : std::string_view{};
}

}  // namespace

// Returns the size that was applied, such as "14px", or an empty string when the script is
// refused.
std::string UIWebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  const std::string_view text = bodyFontSizeStatement(script);
  // Sizes past a few hundred px are no reading size; a long run of digits is refused here too.
  if (text.empty() || text.size() > 16) return "";
  const std::string number(text);
  const double size = std::atof(number.c_str());
  // Also refuses 0; a size is applied only when it is above 0 and at most 400.
  if (!(size > 0) || size > 400) return "";
  bodyFontSize_ = size;
  rebuild();
  return number + "px";
}

void UIWebView::show(const std::string& html) {
  HTMLConverter probe;
  // A page that does not convert as UTF-8 is rewritten from Latin-1, so it always converts here;
  // each new page starts scrolled to the top.
  html_ = probe.convert(html) ? html : latin1ToUtf8(html);
  offsetY_ = 0;
  rebuild();
}

// With a base path of "/docs/page.html": "img/a.png" gives origin + "/docs/img/a.png", "/a.png"
// gives origin + "/a.png", "?q" gives origin + "/docs/page.html?q", and "//h/a.png" keeps only the
// base's scheme.
std::string UIWebView::resolveURL(const std::string& raw) const {
  std::string address;
  for (char c : raw)
    if (c != '\n' && c != '\r' && c != '\t') address += c;
  while (!address.empty() && address.front() == ' ') address.erase(address.begin());
  while (!address.empty() && address.back() == ' ') address.pop_back();
  if (address.empty()) return "";
  // An address with its own scheme stands as it is.
  std::size_t colon = address.find(':');
  std::size_t slash = address.find('/');
  // A colon before any slash with a non-empty scheme of letters, digits, + - or . (for example
  // "mailto:x") keeps the address as it is; "a/b:c" is relative.
  if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) {
    bool schemeChars = std::all_of(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
    if (schemeChars && colon > 0) return address;
  }
  // A relative address with no base, or a base with no scheme, gives an empty string.
  if (!base_ || base_->scheme().empty()) return "";
  std::string origin = base_->scheme() + "://" + base_->host();
  if (base_->port() >= 0) origin += ":" + std::to_string(base_->port());
  if (address.rfind("//", 0) == 0) return base_->scheme() + ":" + address;
  if (address[0] == '/') return origin + address;
  std::string dir = base_->path();
  std::size_t last = dir.rfind('/');
  dir = last == std::string::npos ? "/" : dir.substr(0, last + 1);
  if (address[0] == '?' || address[0] == '#') return origin + base_->path() + address;
  return origin + dir + address;
}

void UIWebView::rebuild() {
  HTMLConverter converter;
  converter.baseFontSize = bodyFontSize_;
  auto converted = converter.convert(html_);
  // A failed conversion shows an empty page instead of the previous one.
  content_ = converted ? std::move(*converted) : HTMLContent{};

  if (!contentView_) {
    contentView_ = UIView::create();
    contentView_->setUserInteractionEnabled(false);
    contentView_->setBackgroundColor(UIColor::clearColor());
    addSubview(contentView_);
  }
  for (auto& block : blocks_) {
    // Image loads are cancelled first, so a late image can't land on a view that is being removed.
    WebImage::cancelCurrentImageLoad(block.get());
    block->removeFromSuperview();
  }
  blocks_.clear();
  boxes_.clear();

  const std::string& text = content_.text.string();
  const std::u16string units = toUtf16(text);
  // Where each paragraph starts and the alignment of its first character (of the runs that set
  // one, the last), found in one pass over the runs.
  std::vector<std::size_t> starts{0};
  // A break at the very end starts no new paragraph, so starts stays sorted and always begins with
  // 0.
  for (std::size_t i = 0; i + 1 < units.size(); ++i)
    if (units[i] == u'\n') starts.push_back(i + 1);
  std::vector<NSTextAlignment> alignments(starts.size(), NSTextAlignment::Left);
  for (const auto& run : content_.text.runs()) {
    const auto& style = run.attributes.paragraphStyle;
    if (!style) continue;
    // Every paragraph start inside the run gets the run's alignment. For starts {0,6,12} and a run
    // {6,8}, both 6 and 12 are set, and later runs overwrite earlier ones.
    auto from = std::lower_bound(starts.begin(), starts.end(), run.range.location);
    auto to = std::lower_bound(from, starts.end(), run.range.location + run.range.length);
    for (auto it = from; it != to; ++it)
      alignments[static_cast<std::size_t>(it - starts.begin())] =
          style->alignment == NSTextAlignment::Natural ? NSTextAlignment::Left : style->alignment;
  }
  auto alignmentAt = [&](std::size_t i) {
    // starts[0] is 0, so this never steps before the first paragraph.
    auto paragraph = std::upper_bound(starts.begin(), starts.end(), i) - 1;
    return alignments[static_cast<std::size_t>(paragraph - starts.begin())];
  };
  // The box of the paragraph at `i`; the space above counts only where its content starts.
  auto boxAt = [&](std::size_t i) {
    const auto& all = content_.paragraphs;
    auto it = std::upper_bound(all.begin(), all.end(), i, [](std::size_t at, const HTMLParagraphBox& b) { return at < b.location; });
    // Text before the first box gets zero insets.
    if (it == all.begin()) return HTMLParagraphBox{i};
    HTMLParagraphBox box = *(it - 1);
    if (box.location != i) box.spaceBefore = 0;
    box.location = i;
    return box;
  };
  auto sameSides = [](const HTMLParagraphBox& a, const HTMLParagraphBox& b) { return a.left == b.left && a.right == b.right; };
  auto addLabel = [&](NSRange r, NSTextAlignment alignment, const HTMLParagraphBox& box) {
    auto label = UILabel::create();
    label->setNumberOfLines(0);
    label->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    label->setTextAlignment(alignment);
    label->setUserInteractionEnabled(false);
    label->setBackgroundColor(UIColor::clearColor());
    label->setAttributedText(std::make_shared<NSAttributedString>(content_.text.attributedSubstringFromRange(r)));
    contentView_->addSubview(label);
    // blocks_ and boxes_ stay parallel: index i of one belongs to index i of the other.
    blocks_.push_back(label);
    boxes_.push_back(box);
  };
  // A label for each run of paragraphs of one alignment and one box (a paragraph with space above
  // it starts a run); an empty paragraph belongs to the run before it, and the line break that
  // ends a run is where its label ends.
  auto addText = [&](NSRange r) {
    r = trimLines(text, r);
    if (r.length == 0) return;
    const std::size_t end = r.location + r.length;
    std::size_t start = r.location;
    NSTextAlignment alignment = alignmentAt(start);
    HTMLParagraphBox box = boxAt(start);
    for (std::size_t p = start; p < end;) {
      std::size_t lineEnd = std::min(units.find(u'\n', p), end);
      // Empty lines never start a new block. For "A\nB" where only B is centred, the labels are
      // {0,1} and {2,1}, and the break between them belongs to neither.
      if (lineEnd > p && p > start) {
        HTMLParagraphBox next = boxAt(p);
        if (alignmentAt(p) != alignment || !sameSides(next, box) || next.spaceBefore > 0) {
          addLabel({start, p - 1 - start}, alignment, box);
          start = p;
          alignment = alignmentAt(p);
          box = next;
        }
      }
      p = lineEnd + 1;
    }
    addLabel({start, end - start}, alignment, box);
  };
  std::size_t position = 0;
  std::weak_ptr<UIWebView> weak = weakSelf();
  for (std::size_t i = 0; i < content_.images.size(); ++i) {
    const auto& image = content_.images[i];
    // The min keeps the length at zero, and not wrapped, when an image's location comes before
    // position.
    addText({position, image.location - std::min(position, image.location)});
    // Skips the placeholder character, so it never shows in a label.
    position = image.location + 1;
    auto view = UIImageView::create();
    view->setContentMode(UIViewContentMode::ScaleAspectFit);
    view->setUserInteractionEnabled(false);
    // The tag is the image's index in content_.images, which layoutSubviews reads back.
    view->setTag(static_cast<int>(i));
    contentView_->addSubview(view);
    blocks_.push_back(view);
    boxes_.push_back(boxAt(image.location));
    std::string url = resolveURL(image.source);
    if (ImageCache::isLoadableURL(url)) {
      WebImage::setImageWithURL(view, url, nullptr, [weak](std::shared_ptr<UIImage> loaded, const std::string&, const std::string&) {
        auto self = weak.lock();
        if (!self || !loaded) return;
        // The loaded image's own size may now set the frame, so the layout is redone.
        self->setNeedsLayout();
        self->layoutIfNeeded();
      });
    }
  }
  // The text after the last image, or all of the text when there are no images.
  addText({position, content_.text.length() - std::min(position, content_.text.length())});
  setNeedsLayout();
  layoutSubviews();
}

void UIWebView::layoutSubviews() {
  if (!contentView_) return;
  CGRect b = bounds();
  // Only the page's own margins and paddings set the text apart from the edges.
  CGFloat y = 0;
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    const auto& block = blocks_[i];
    const auto& box = boxes_[i];
    // Insets wider than the view clamp the left edge and give a width of 0 instead of a negative
    // one.
    CGFloat left = std::min<CGFloat>(box.left, b.size.width);
    CGFloat width = std::max<CGFloat>(0, b.size.width - left - box.right);
    y += box.spaceBefore;
    if (auto label = std::dynamic_pointer_cast<UILabel>(block)) {
      CGSize fit = label->sizeThatFits({width, 1e7});
      CGFloat h = std::ceil(fit.height);
      label->setFrame({{left, y}, {width, h}});
      y += h;
    } else if (auto view = std::dynamic_pointer_cast<UIImageView>(block)) {
      const auto& info = content_.images[static_cast<std::size_t>(view->tag())];
      CGSize natural = view->image() ? view->image()->size() : CGSize{};
      CGSize size{info.width, info.height};
      if (size.width <= 0 && size.height <= 0) {
        size = natural;
      } else if (size.width <= 0) {
        // A missing side follows the image's own aspect: height 150 for a natural size of 400x300
        // gives width 200. When the natural size is unknown, the box is square.
        size.width = natural.height > 0 ? natural.width * size.height / natural.height : size.height;
      } else if (size.height <= 0) {
        size.height = natural.width > 0 ? natural.height * size.width / natural.width : size.width;
      }
      // Images wider than the column are scaled down to fit it; for example, 600x400 in a column
      // of 300 becomes 300x200.
      if (size.width > width && size.width > 0) size = {width, size.height * width / size.width};
      view->setFrame({{left, y}, size});
      y += size.height;
    }
  }
  contentHeight_ = y + content_.spaceAfter;
  // Keeps the offset between 0 and the content's overflow below the bounds, so a short page can't
  // scroll.
  offsetY_ = std::clamp<CGFloat>(offsetY_, 0, std::max<CGFloat>(0, contentHeight_ - b.size.height));
  contentView_->setFrame({{0, -offsetY_}, {b.size.width, std::max(contentHeight_, b.size.height)}});
}

void UIWebView::setContentOffsetY(CGFloat y) {
  // layoutSubviews clamps this offset into range.
  offsetY_ = y;
  layoutSubviews();
}

bool UIWebView::openLink(std::size_t index) {
  if (index < content_.links.size()) NSLog("web view: link not followed: " + content_.links[index].href);
  // Links are never followed; a valid index only logs the address.
  return false;
}

void UIWebView::touchesBegan(const UITouchSet& touches, UIEvent* event) {
  (void)event;
  if (!touches.empty()) lastTouchY_ = touches.front()->windowLocation.y;
}

void UIWebView::touchesMoved(const UITouchSet& touches, UIEvent* event) {
  if (!touches.empty()) {
    CGFloat y = touches.front()->windowLocation.y;
    // Dragging down moves the content down with the finger, toward the top of the page.
    setContentOffsetY(offsetY_ - (y - lastTouchY_));
    lastTouchY_ = y;
  }
  (void)event;
}
