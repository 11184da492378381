// A text view is edited inside, as a text field is: keys and clicks move the caret, typing and
// deleting happen there (a character of Chinese or outside the basic plane is one step), Up and
// Down move between its lines, wrapped or broken, and the caret is drawn where it stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaretEditing.h"
#include "Pixels.h"
#include "WidgetTest.h"
#include "automation/ScriptRunner.h"
#include "render/ViewRenderer.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UITextView.h"

namespace {

class TextViewTest : public WidgetTest {
 protected:
  // A view to edit, with a red caret, 16 points text, narrow enough to wrap a long line.
  std::shared_ptr<UITextView> editable(CGRect frame = CGRectMake(20, 100, 200, 160)) {
    root->view()->setBackgroundColor(UIColor::whiteColor());
    auto view = UITextView::create(frame);
    view->font = UIFont::systemFontOfSize(16);
    view->setTintColor(UIColor::redColor());
    root->view()->addSubview(view);
    return view;
  }
  // The caret's rectangle as drawn: the red pixels' box in a shot of the window (zero if none).
  CGRect drawnCaret(const std::shared_ptr<UITextView>& view) {
    Picture shot(ViewRenderer::renderToSurface(window, 1));
    CGRect r = view->convertRectToView(view->bounds(), nullptr);
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    for (int y = static_cast<int>(r.origin.y); y < static_cast<int>(CGRectGetMaxY(r)); ++y)
      for (int x = static_cast<int>(r.origin.x); x < static_cast<int>(CGRectGetMaxX(r)); ++x)
        if (shot.at(x, y).near({255, 0, 0}, 60)) {
          left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
        }
    if (right < 0) return CGRectZero;
    return CGRectMake(left, top, right - left + 1, bottom - top + 1);
  }
  static std::string run(ScriptRunner& runner, const std::string& script) {
    ScriptResult result = runner.run(script);
    return result.ok ? "" : result.message;
  }
};

class ViewRanges : public UITextViewDelegate {
 public:
  bool textView_shouldChangeTextInRange(UITextView&, NSRange range, const std::string& text) override {
    seen.push_back({range, text});
    return true;
  }
  std::vector<std::pair<NSRange, std::string>> seen;
};

TEST_F(TextViewTest, KeysMoveTheCaretAndEditsHappenThere) {
  std::vector<CaretEditing::Row> rows = CaretEditing::alongTheText();
  const CaretEditing::Row betweenLines[] = {
      // Return breaks the line at the caret.
      {"abcdef", "key left\nkey left\nkey return\ntype \"X\"", "abcd\nXef", 6},
      // Up and Down keep the caret's place across: "ab|c" below "ab|c", then the ends.
      {"abc\nabc\nabc", "key left\nkey up\ntype \"X\"", "abc\nabXc\nabc", 7},
      {"abc\nabc\nabc", "key home\nkey right\nkey down\nkey down\ntype \"X\"", "abc\nabc\naXbc", 10},
      {"abc\nabc", "key up\nkey up\ntype \"X\"", "Xabc\nabc", 1},
      {"abc\nabc", "key home\nkey down\nkey down\ntype \"X\"", "abc\nabcX", 8},
      // A shorter line takes the caret to its end.
      {"abcdef\nab\nabcdef", "key up\nkey up\nkey down\ntype \"X\"", "abcdef\nabX\nabcdef", 10},
      {"abc\ndef", "key home\nclear\ntype \"Z\"", "Z", 1},
  };
  rows.insert(rows.end(), std::begin(betweenLines), std::end(betweenLines));
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.typed) + " / " + row.commands);
    auto view = editable();
    ScriptRunner runner;
    ASSERT_EQ(run(runner, "tap class UITextView"), "");
    // Put in at once: a script's typed line break would be the Return key.
    view->insertText(row.typed);
    ASSERT_EQ(run(runner, row.commands), "");
    EXPECT_EQ(view->text(), row.text);
    EXPECT_EQ(view->caretPosition(), row.caret);
    view->resignFirstResponder();
    view->removeFromSuperview();
  }

  auto view = editable();
  auto ranges = std::make_shared<ViewRanges>();
  view->delegate = ranges;
  ScriptRunner runner;
  ASSERT_EQ(run(runner, std::string("tap class UITextView\n") + CaretEditing::kRangeCommands), "");
  CaretEditing::expectRangesAtTheCaret(ranges->seen, view->text());

  // A view that cannot be edited takes no typing, wherever its caret would be.
  view->resignFirstResponder();
  view->editable = false;
  view->insertText("Q");
  view->deleteBackward();
  view->deleteForward();
  EXPECT_EQ(view->text(), "😀c");
}

// A line wrapped by the view's width is a line for Up and Down too, and the caret is drawn on it.
TEST_F(TextViewTest, UpAndDownFollowWrappedLinesAndTheCaretIsDrawnThere) {
  auto view = editable();
  ScriptRunner runner;
  ASSERT_EQ(run(runner, "tap class UITextView"), "");
  const std::string words = "one two three four five six seven eight nine ten";
  view->insertText(words);
  const CGRect end = view->caretRect(view->caretPosition());
  ASSERT_GT(end.origin.y, view->caretRect(0).origin.y + 10) << "the text wraps";
  ASSERT_EQ(run(runner, "key up"), "");
  const CGRect up = view->caretRect(view->caretPosition());
  EXPECT_LT(up.origin.y, end.origin.y);
  EXPECT_NEAR(up.origin.x, end.origin.x, 12) << "the caret keeps its place across";
  ASSERT_EQ(run(runner, "key down"), "");
  EXPECT_EQ(view->caretPosition(), utf16Length(words));

  for (const std::size_t at : {std::size_t{0}, std::size_t{5}, utf16Length(words)}) {
    view->setCaretPosition(at);
    const CGRect expected = view->convertRectToView(view->caretRect(at), nullptr);
    const CGRect drawn = drawnCaret(view);
    ASSERT_GT(drawn.size.height, 0) << at;
    EXPECT_NEAR(drawn.origin.x, expected.origin.x, 2) << at;
    EXPECT_NEAR(drawn.origin.y, expected.origin.y, 2) << at;
    EXPECT_NEAR(drawn.size.height, expected.size.height, 2) << at;
  }
  view->resignFirstResponder();
  EXPECT_EQ(drawnCaret(view).size.height, 0) << "no caret once editing ends";
}

// The click that begins editing puts the caret at the end; a click while editing puts it at the
// nearest place in the line clicked, below the text at its end.
TEST_F(TextViewTest, AClickInsideTheTextPutsTheCaretThere) {
  struct Row {
    const char* text;
    std::size_t clickedAt;  // the place clicked (at the middle of its line)
    const char* inserted;
    const char* result;
  };
  const Row rows[] = {
      {"abcdef", 2, "X", "abXcdef"},
      {"abcdef", 0, "X", "Xabcdef"},
      {"你好世界\n第二行", 7, "们", "你好世界\n第二们行"},
      {"ab\ncd", 4, "X", "ab\ncXd"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    auto view = editable();
    ScriptRunner runner;
    ASSERT_EQ(run(runner, "tap class UITextView"), "");
    view->insertText(row.text);
    const CGRect place = view->convertRectToView(view->caretRect(row.clickedAt), nullptr);
    const std::string at = "tap at " + std::to_string(static_cast<int>(std::lround(place.origin.x))) + " " +
                           std::to_string(static_cast<int>(CGRectGetMidY(place))) + "\n";
    ASSERT_EQ(run(runner, at), "");
    EXPECT_EQ(view->caretPosition(), row.clickedAt);
    ASSERT_EQ(run(runner, std::string("type \"") + row.inserted + "\""), "");
    EXPECT_EQ(view->text(), row.result);
    // Below the last line: the end.
    CGRect whole = view->convertRectToView(view->bounds(), nullptr);
    ASSERT_EQ(run(runner, "tap at " + std::to_string(static_cast<int>(whole.origin.x + 10)) + " " +
                              std::to_string(static_cast<int>(CGRectGetMaxY(whole) - 5))),
              "");
    EXPECT_EQ(view->caretPosition(), utf16Length(view->text()));
    view->resignFirstResponder();
    view->removeFromSuperview();
  }
}

}  // namespace
