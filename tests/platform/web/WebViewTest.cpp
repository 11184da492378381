// The web view against a real loopback web server: pages become styled text, scripts never run,
// links are never followed, and only well-formed http(s) addresses load anything.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PageServer.h"
#include "Pixels.h"
#include "support/DemoServer.h"
#include "support/TestEnv.h"
#include "foundation/NSRunLoop.h"
#include "foundation/Value.h"
#include "render/ViewRenderer.h"
#include "uikit/UIApplication.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIWindow.h"
#include "web/UIWebView.h"

namespace {

// Records every delegate callback so tests can wait on and check them. asked gets one entry per
// shouldStart query, with the URL text (empty when the request has no URL) and the navigation
// type. allow is the answer given to every query. The counters are what load() and runUntil
// conditions watch.
class Recorder : public UIWebViewDelegate {
 public:
  // The query is recorded before allow is returned, so a vetoed load still shows up in asked;
  // asked counts questions, not loads.
  bool webView_shouldStartLoadWithRequest(UIWebView&, const NSURLRequest& request, UIWebViewNavigationType type) override {
    asked.push_back({request.URL() ? request.URL()->absoluteString() : "", type});
    return allow;
  }
  void webViewDidStartLoad(UIWebView&) override { ++started; }
  // onFinish runs inside the finish callback itself, so a test can act on the view at the moment
  // the page is done, before runUntil returns to it.
  void webViewDidFinishLoad(UIWebView& web) override {
    ++finished;
    if (onFinish) onFinish(web);
  }
  void webView_didFailLoadWithError(UIWebView&, const std::string& e) override {
    ++failed;
    error = e;
  }
  bool allow = true;
  int started = 0, finished = 0, failed = 0;
  std::string error;
  std::vector<std::pair<std::string, UIWebViewNavigationType>> asked;
  std::function<void(UIWebView&)> onFinish;
};

// Depth first, each view before its subviews, so every helper below sees the views in tree order.
void collect(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UIView>>& out) {
  out.push_back(view);
  for (auto& sub : view->subviews()) collect(sub, out);
}

// Returns the first label in tree order whose text contains the fragment, not equals it, so "a"
// matches any label with an "a" in it. It returns null when none does, which is why callers assert
// on it before use.
std::shared_ptr<UILabel> labelWith(const std::shared_ptr<UIView>& root, const std::string& text) {
  std::vector<std::shared_ptr<UIView>> all;
  collect(root, all);
  for (auto& v : all)
    if (auto label = std::dynamic_pointer_cast<UILabel>(v); label && label->text().find(text) != std::string::npos)
      return label;
  return nullptr;
}

// Keeps tree order, so index 0 is the first picture the page laid out and later indexes follow the
// markup.
std::vector<std::shared_ptr<UIImageView>> imageViews(const std::shared_ptr<UIView>& root) {
  std::vector<std::shared_ptr<UIView>> all;
  collect(root, all);
  std::vector<std::shared_ptr<UIImageView>> out;
  for (auto& v : all)
    if (auto iv = std::dynamic_pointer_cast<UIImageView>(v)) out.push_back(iv);
  return out;
}

// pageText is UTF-8 but attributesAtIndex takes a UTF-16 index, so both strings are converted
// before searching. A byte offset into Chinese text would point at a different character. A
// missing word fails the expectation and its npos is still passed on.
NSTextAttributes attributesOf(const UIWebView& web, const std::string& word) {
  auto pos = toUtf16(web.pageText()).find(toUtf16(word));
  EXPECT_NE(pos, std::u16string::npos) << word;
  return web.content().text.attributesAtIndex(pos);
}

// A solid red picture of a known size in points, so a test can check the frame a loaded image
// gets.
std::string pngBytes(double w, double h) { return UIImage::imageWithColor(UIColor::redColor(), {w, h})->pngData(); }

class WebViewTest : public KpTest {
 protected:
  // The shared application is reset before the view is made and again after it is dropped, so no
  // window or state from another test reaches this one.
  void SetUp() override {
    KpTest::SetUp();
    UIApplication::sharedApplication().reset();
    web = UIWebView::create(CGRectMake(0, 0, 320, 400));
    delegate = std::make_shared<Recorder>();
    web->delegate = delegate;
  }
  void TearDown() override {
    web.reset();
    UIApplication::sharedApplication().reset();
    KpTest::TearDown();
  }
  // Waits for either outcome, so a failing load returns as well instead of running to the time
  // limit; each caller then asserts which outcome it expects.
  void load(const std::string& path) {
    web->loadRequest(NSURLRequest::requestWithURLString(server.url(path)));
    runUntil([&] { return delegate->finished + delegate->failed > 0; });
  }

  PageServer server;
  std::shared_ptr<UIWebView> web;
  std::shared_ptr<Recorder> delegate;
};

}  // namespace

TEST_F(WebViewTest, PageFromTheServerBecomesStyledText) {
  server.serve("/CMS/About", "<html><head><title>About</title></head><body><h2>Week 1</h2>"
                             "<p>Learn <b>colours</b> and <font color='red'>numbers</font>.</p></body></html>");
  web->loadRequest(NSURLRequest::requestWithURLString(server.url("/CMS/About")));
  // Loads answer on the main queue, never inside the call.
  EXPECT_TRUE(web->isLoading());
  // Both counters are still zero right after loadRequest, which shows the start and finish
  // callbacks come later from the run loop.
  EXPECT_EQ(delegate->started + delegate->finished, 0);
  runUntil([&] { return delegate->finished == 1; });
  EXPECT_EQ(delegate->started, 1);
  EXPECT_FALSE(web->isLoading());
  ASSERT_TRUE(web->request());
  // The stored request keeps the URL exactly as the server built it.
  EXPECT_EQ(web->request()->URL()->absoluteString(), server.url("/CMS/About"));

  // The heading and the paragraph become two lines joined by one newline; the inline b and font
  // tags add no characters of their own.
  EXPECT_EQ(web->pageText(), "Week 1\nLearn colours and numbers.");
  EXPECT_TRUE(attributesOf(*web, "colours").font->isBold());
  auto red = attributesOf(*web, "numbers").foregroundColor;
  ASSERT_TRUE(red);
  // Red 1 and green 0 are the colour named red in the markup; anything else would mean the font
  // colour was not applied.
  EXPECT_DOUBLE_EQ(red->red(), 1);
  EXPECT_DOUBLE_EQ(red->green(), 0);
  // The text is on screen as labels laid out inside the view.
  auto label = labelWith(web, "colours");
  ASSERT_TRUE(label);
  EXPECT_GT(label->frame().size.height, 0);
  // The label keeps to the view's width of 320, so text wraps inside the view rather than running
  // past it.
  EXPECT_LE(label->frame().size.width, 320);
}

TEST_F(WebViewTest, TheDemoServersHelpPage) {
  DemoServer demo;
  web->loadRequest(NSURLRequest::requestWithURLString(demo.baseUrl() + "/Help/Index"));
  // A larger time limit than the default, since this page is built by the demo server rather than
  // served as a fixed string.
  runUntil([&] { return delegate->finished + delegate->failed > 0; }, 20);
  // The delegate's error is printed on failure, so a failed load explains itself.
  ASSERT_EQ(delegate->finished, 1) << delegate->error;
  EXPECT_EQ(web->content().title, "帮助中心");
  // A blank line sets each question apart.
  EXPECT_EQ(web->pageText().rfind("帮助中心\n\n如何开始学习?\n", 0), 0u) << web->pageText();
  EXPECT_NE(web->pageText().find("任务。\n\n能量块有什么用?"), std::string::npos) << web->pageText();
  // The app's look: the title in the app's sky blue, questions in ink, answers in slate.
  struct Row {
    const char* text;
    bool bold;
    double size;
    double red, green, blue;
  };
  const Row rows[] = {
      {"帮助中心", true, 22, 0x4A, 0xAE, 0xF2},
      {"能量块有什么用?", true, 17, 0x34, 0x49, 0x5E},
      {"每日签到", false, 15, 0x6B, 0x7F, 0x8E},
  };
  // Each channel is stored as a fraction, so it is scaled to 0–255 and allowed half a step either
  // side of the listed value.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    auto a = attributesOf(*web, row.text);
    EXPECT_EQ(a.font->isBold(), row.bold);
    EXPECT_DOUBLE_EQ(a.font->pointSize(), row.size);
    ASSERT_TRUE(a.foregroundColor);
    EXPECT_NEAR(a.foregroundColor->red() * 255, row.red, 0.5);
    EXPECT_NEAR(a.foregroundColor->green() * 255, row.green, 0.5);
    EXPECT_NEAR(a.foregroundColor->blue() * 255, row.blue, 0.5);
  }
  // The page's margins and paddings keep its text off the edges: the title inside the page's
  // padding and its own, each answer inside its card's.
  web->layoutIfNeeded();
  auto title = labelWith(web, "帮助中心");
  ASSERT_TRUE(title);
  // The origin is made of the summed insets named above. The width loses the horizontal pair on
  // both sides: 320 − 2 × 32 = 256.
  EXPECT_EQ(title->frame().origin, (CGPoint{16 + 16, 20 + 4 + 14}));
  EXPECT_EQ(title->frame().size.width, 320 - 2 * (16 + 16));
  auto question = labelWith(web, "能量块有什么用?");
  auto answer = labelWith(web, "每日签到");
  ASSERT_TRUE(question && answer && question != answer);
  // The question sits 10 further in than its answer, and the answer starts exactly 6 below the
  // question's bottom edge.
  EXPECT_EQ(question->frame().origin.x, 16 + 16 + 10);
  EXPECT_EQ(answer->frame().origin.x, 16 + 16);
  EXPECT_EQ(answer->frame().origin.y, question->frame().origin.y + question->frame().size.height + 6);
}

TEST_F(WebViewTest, ScriptsNeverRun) {
  server.serve("/page", R"(<html><head><meta http-equiv="refresh" content="0;url=/moved">
    <script>new Image().src = '/beacon?' + document.cookie; document.write('HACKED');</script></head>
    <body onload="location='/moved'"><p>safe</p>
    <img src="/missing.png" onerror="location='/beacon'"><script src="/beacon.js"></script></body></html>)");
  load("/page");
  ASSERT_EQ(delegate->finished, 1);
  // The picture is asked for (pictures are content); wait for that request to be answered.
  runUntil([&] { return server.hits("/missing.png") == 1; });
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(server.hits("/beacon"), 0u);
  EXPECT_EQ(server.hits("/beacon.js"), 0u);
  // Neither the refresh meta tag nor the onload handler navigated anywhere.
  EXPECT_EQ(server.hits("/moved"), 0u);
  EXPECT_EQ(web->pageText().find("HACKED"), std::string::npos);
  // The script's own source text never reaches the page text either.
  EXPECT_EQ(web->pageText().find("document"), std::string::npos);
  // The page text starts with the paragraph's text, because nothing from the head was kept before
  // it.
  EXPECT_EQ(web->pageText().rfind("safe", 0), 0u);
  EXPECT_EQ(delegate->finished, 1);
}

TEST_F(WebViewTest, LinksAreNeverFollowed) {
  server.serve("/page", "<p><a href=\"javascript:location='/beacon'\">run</a> "
                        "<a href=\"http://127.0.0.2:1/elsewhere\">away</a> <a href=\"/same\">same</a></p>");
  server.serve("/same", "<p>second page</p>");
  // A visible key window is needed so that taps are routed to the view's labels.
  auto window = UIWindow::create(CGRectMake(0, 0, 320, 480));
  window->addSubview(web);
  window->makeKeyAndVisible();
  load("/page");
  // All three anchors are collected as links, including the javascript one, even though none will
  // open.
  ASSERT_EQ(web->content().links.size(), 3u);

  auto label = labelWith(web, "away");
  ASSERT_TRUE(label);
  // Passing null converts the label's bounds into window coordinates, which is the space tap()
  // takes.
  CGRect r = label->convertRectToView(label->bounds(), nullptr);
  // Taps at 10%, 50% and 90% across the label, so a link hit anywhere along its text would be
  // caught.
  for (double fx : {0.1, 0.5, 0.9}) window->tap({r.origin.x + r.size.width * fx, r.origin.y + r.size.height / 2});
  // openLink is refused for every link the page holds, same-host ones included.
  for (std::size_t i = 0; i < web->content().links.size(); ++i) EXPECT_FALSE(web->openLink(i));
  NSRunLoop::main().runUntilIdle();

  // The server saw only the page itself: not /same, and not /beacon by way of the javascript link.
  EXPECT_EQ(server.paths(), std::vector<std::string>{"/page"});
  // The one query is the initial load; no tap or openLink asked the delegate about a navigation.
  EXPECT_EQ(delegate->asked.size(), 1u);
  EXPECT_EQ(delegate->finished, 1);
  EXPECT_EQ(web->pageText(), "run away same");
  // The view's request is still the first page, so nothing replaced it.
  EXPECT_EQ(web->request()->URL()->absoluteString(), server.url("/page"));
}

TEST_F(WebViewTest, OnlyWellFormedWebAddressesLoad) {
  // Text that is not a URL: nothing at all happens.
  web->loadRequest(NSURLRequest::requestWithURLString("not a url"));
  // A request with no URL at all is ignored the same way as text that is not a URL.
  web->loadRequest(NSURLRequest::requestWithURL(std::nullopt));
  NSRunLoop::main().runUntilIdle();
  // No request is kept, nothing is loading, and the delegate is never called, not even to fail.
  EXPECT_FALSE(web->request());
  EXPECT_FALSE(web->isLoading());
  EXPECT_TRUE(delegate->asked.empty());
  EXPECT_EQ(delegate->started + delegate->finished + delegate->failed, 0);

  // Other schemes fail without reading anything.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/x"}) {
    // failed is reset so that each wait sees this address's own failure report.
    delegate->failed = 0;
    web->loadRequest(NSURLRequest::requestWithURLString(url));
    runUntil([&] { return delegate->failed == 1; });
    EXPECT_EQ(delegate->finished, 0) << url;
    // The page text stays empty, so nothing was read from the file or run from the script.
    EXPECT_EQ(web->pageText(), "") << url;
  }

  // A delegate that says no stops the load before it starts.
  server.serve("/page", "<p>x</p>");
  // With allow false, the delegate's answer ends the load before any request is sent.
  delegate->allow = false;
  web->loadRequest(NSURLRequest::requestWithURLString(server.url("/page")));
  NSRunLoop::main().runUntilIdle();
  // The server recorded no path at all, so the veto came before the network.
  EXPECT_TRUE(server.paths().empty());

  // A failing server reports the failure and keeps the page empty.
  delegate->allow = true;
  delegate->failed = 0;
  // load returns on failure too; the server's missing path is reported as one failure.
  load("/nothing-here");
  EXPECT_EQ(delegate->failed, 1);
  EXPECT_EQ(web->pageText(), "");
}

TEST_F(WebViewTest, HTMLStringAndTheFontSizeStatement) {
  // The statement runs from inside the finish callback and answers with the size it set.
  delegate->onFinish = [](UIWebView& w) {
    EXPECT_EQ(w.stringByEvaluatingJavaScriptFromString("document.getElementsByTagName('body')[0].style.fontSize='13px'"),
              "13px");
  };
  // No base URL is given, so the view keeps no request for this page.
  web->loadHTMLString("<p>small <span style='font-size:20px'>fixed</span> <font size=4>rel</font></p>", std::nullopt);
  // Zero before the run loop runs: an HTML string also finishes asynchronously, like a network
  // load.
  EXPECT_EQ(delegate->finished, 0);
  NSRunLoop::main().runUntilIdle();
  ASSERT_EQ(delegate->finished, 1);
  EXPECT_FALSE(web->request());
  // The body size set from inside the callback applies to the page already loaded.
  EXPECT_DOUBLE_EQ(web->bodyFontSize(), 13);
  EXPECT_DOUBLE_EQ(attributesOf(*web, "small").font->pointSize(), 13);
  EXPECT_DOUBLE_EQ(attributesOf(*web, "fixed").font->pointSize(), 20);
  // A relative font size scales with the body size: size 4 is 18/16 of it, so 13 × 18 / 16 =
  // 14.625. The 20px span keeps its fixed size.
  EXPECT_DOUBLE_EQ(attributesOf(*web, "rel").font->pointSize(), 13 * 18.0 / 16);

  // Nothing else is understood, and nothing else changes the page.
  for (const char* script : {"alert(1)", "document.body.innerHTML='x'",
                             "document.getElementsByTagName('div')[0].style.fontSize='30px'",
                             "document.getElementsByTagName('body')[0].style.fontSize='30px'; alert(1)",
                             "document.getElementsByTagName('body')[0].style.color='red'", ""}) {
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString(script), "") << script;
  }
  // The refused scripts left both the size and the text as they were.
  EXPECT_DOUBLE_EQ(web->bodyFontSize(), 13);
  EXPECT_EQ(web->pageText(), "small fixed rel");
}

// The statement in its spellings, and scripts of any length read in one pass: a megabyte of
// white space inside the statement still sets the size, a megabyte of anything else is refused.
TEST_F(WebViewTest, TheFontSizeStatementIsReadAtAnyLength) {
  struct Case {
    std::string script, result;
  };
  // One megabyte of spaces, used as padding around the value in the second case.
  const std::string mb(1 << 20, ' ');
  const std::vector<Case> cases = {
      {" document . getElementsByTagName ( \"body\" ) [ 0 ] . style . fontSize = \" 15.5 px \" ; ", "15.5px"},
      {"document.getElementsByTagName('body')[0].style.fontSize=" + mb + "'16px'" + mb, "16px"},
      {"document.getElementsByTagName('body\")[0].style.fontSize='30px'", ""},
      {"document.getElementsByTagName(' body')[0].style.fontSize='30px'", ""},
      {"document.getElementsByTagName('body')[0].style.fontSize='30px\"", ""},
      {"document.getElementsByTagName('body')[0].style.fontSize='30.px'", ""},
      {"document.getElementsByTagName('body')[0].style.fontSize='0px'", ""},
      {"document.getElementsByTagName('body')[0].style.fontSize='401px'", ""},
      {"document.getElementsByTagName('body')[0].style.fontSize='" + std::string(1 << 20, '1') + "px'", ""},
      {"document.getElementsByTagName('body')[0].style.fontSize='17px';;", ""},
      {std::string(1 << 20, '(') + "document.getElementsByTagName('body')[0].style.fontSize='30px'", ""},
      {"document.getElementsByTagName('body')[0].style.fontSize='30px'" + std::string(1 << 20, 'x'), ""},
  };
  // Only the first two scripts are accepted. White space is allowed between any tokens, even
  // inside the quotes around the value. The rest are refused: mismatched quotes, a padded tag
  // name, "30." with no digits after the point, 0 and 401, a megabyte of digits, a doubled
  // semicolon, and leading or trailing junk.
  for (const auto& c : cases) {
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString(c.script), c.result) << c.script.substr(0, 80);
  }
  // 16 comes from the last accepted case; each refused one left it unchanged.
  EXPECT_DOUBLE_EQ(web->bodyFontSize(), 16);
}

TEST_F(WebViewTest, ParagraphsStandWhereTheirAlignmentPutsThemWithNoMarginAdded) {
  // The title centred by the page's style sheet, a line at the right by its own style, the rest
  // at the left edge, with a blank line kept between the title and the text.
  auto window = UIWindow::create(CGRectMake(0, 0, 320, 400));
  // The view fills the window, so x positions in the rendered picture are positions across the
  // page's full width of 320.
  web->setFrame(window->bounds());
  window->addSubview(web);
  web->loadHTMLString("<html><head><style>h1 { text-align: center }</style></head><body>"
                      "<h1>TITLE</h1><br><p>left</p><p style='text-align:right'>right</p><p>also left</p></body></html>");
  NSRunLoop::main().runUntilIdle();
  ASSERT_EQ(delegate->finished, 1);
  EXPECT_EQ(web->pageText(), "TITLE\n\nleft\nright\nalso left");
  // The lines as the picture shows them: bands of rows with ink, top to bottom.
  Picture shot(ViewRenderer::renderToSurface(window, 1));
  std::vector<Picture::Ink> lines;
  bool inLine = false;
  // Each row is scanned for non-white pixels. A row with ink after a blank row opens a new band,
  // and every inked row widens that band and moves its bottom down. Blank rows end it.
  for (int y = 0; y < 400; ++y) {
    auto row = shot.ink(0, y, 320, 1, {255, 255, 255});
    if (row.count > 0 && !inLine) lines.push_back(row);
    if (row.count > 0) {
      auto& line = lines.back();
      line.minX = std::min(line.minX, row.minX), line.maxX = std::max(line.maxX, row.maxX), line.maxY = y;
    }
    inLine = row.count > 0;
  }
  // Four bands: the title, then three paragraphs. The br draws nothing, so it shows only as a gap.
  ASSERT_EQ(lines.size(), 4u);
  // The centred title's middle lies within 3 of 160, half of 320.
  EXPECT_NEAR(lines[0].midX(), 160, 3);  // the title
  EXPECT_LE(lines[1].minX, 2);
  EXPECT_GE(lines[2].maxX, 317);
  EXPECT_LE(lines[3].minX, 2);
  // The blank line after the title is kept: the gap below it is wider than between two lines.
  EXPECT_GT(lines[1].minY - lines[0].maxY, lines[3].minY - lines[2].maxY + 8);
}

TEST_F(WebViewTest, PicturesResolveAgainstThePageAndLoadThroughTheCache) {
  server.serve("/dir/page.html", "<p>a</p><img src=\"pic.png\"><p>b</p><img src=\"/abs.png\" width=\"50\">"
                                 "<img src=\"file:///etc/hostname\">");
  server.serve("/dir/pic.png", pngBytes(30, 20), "image/png");
  server.serve("/abs.png", pngBytes(10, 10), "image/png");
  load("/dir/page.html");
  // Three image views, one per img tag, including the one with a file address.
  auto views = imageViews(web);
  ASSERT_EQ(views.size(), 3u);
  // Only the first two pictures are awaited; the file one never arrives.
  runUntil([&] { return views[0]->image() && views[1]->image(); });
  // The image is named by its address resolved against /dir/page.html, so "pic.png" becomes
  // /dir/pic.png.
  EXPECT_EQ(views[0]->image()->name(), server.url("/dir/pic.png"));
  EXPECT_EQ(views[0]->frame().size, (CGSize{30, 20}));
  // A declared width keeps the picture's proportions.
  EXPECT_EQ(views[1]->frame().size, (CGSize{50, 50}));
  // The pictures lie between the paragraphs, in order.
  EXPECT_LT(labelWith(web, "a")->frame().origin.y, views[0]->frame().origin.y);
  EXPECT_LT(views[0]->frame().origin.y, labelWith(web, "b")->frame().origin.y);
  // The file address is never fetched, so its view stays empty.
  EXPECT_FALSE(views[2]->image());

  // A relative path resolves against the page's directory, and a leading slash against the host.
  // "//" takes http. A query alone keeps the page's path. An empty address gives "".
  struct Case {
    const char* address;
    std::string resolved;
  } cases[] = {
      {"pic.png", server.url("/dir/pic.png")},
      {"/x?y=1", server.url("/x?y=1")},
      {"//cdn.example/p.png", "http://cdn.example/p.png"},
      {"https://a.example/b", "https://a.example/b"},
      {"?q", server.url("/dir/page.html?q")},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(web->resolveURL(c.address), c.resolved) << c.address;
  // A string loaded with no base leaves nothing to resolve against, so the relative address gives
  // "".
  web->loadHTMLString("<p>no base</p>");
  EXPECT_EQ(web->resolveURL("pic.png"), "");
}
