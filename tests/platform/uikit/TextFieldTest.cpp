// A text field as it is drawn while text is typed past its width: the caret and the text just
// before it stay in view; once the text fits again, or editing ends, it stands at its start.
// Fields are edited inside: keys and clicks move the caret, typing and deleting happen there
// (a character of Chinese or outside the basic plane is one step), and the caret is drawn where
// it stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaretEditing.h"
#include "Pixels.h"
#include "WidgetTest.h"
#include "automation/ScriptRunner.h"
#include "render/ViewRenderer.h"
#include "uikit/TextLayout.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UITextField.h"

namespace {

class TextFieldTest : public WidgetTest {
 protected:
  // What a shot of the field shows: where the caret (red) is, and the text's ink, all of it and
  // that of tall letters alone. The text is dots, then Ms: a dot leaves no ink above the
  // baseline's band, an M does.
  struct Seen {
    int caretX = -1;
    Picture::Ink text, tall;
  };
  Seen look(const std::shared_ptr<UITextField>& field) {
    Picture shot(ViewRenderer::renderToSurface(window, 1));
    CGRect r = field->convertRectToView(field->bounds(), nullptr);
    int x = static_cast<int>(r.origin.x), y = static_cast<int>(r.origin.y);
    int w = static_cast<int>(r.size.width), h = static_cast<int>(r.size.height), mid = y + h / 2;
    Seen seen;
    for (int px = x; px < x + w + 4 && seen.caretX < 0; ++px)
      for (int py = y; py < y + h; ++py)
        if (shot.at(px, py).near({255, 0, 0}, 60)) {
          seen.caretX = px;
          break;
        }
    seen.text = shot.ink(x, y, seen.caretX < 0 ? w : seen.caretX - x, h, {255, 255, 255}, 120);
    seen.tall = shot.ink(x, mid - 6, seen.caretX < 0 ? w : seen.caretX - x, 5, {255, 255, 255}, 120);
    return seen;
  }
  // A field to edit, with a red caret.
  std::shared_ptr<UITextField> editable(CGRect frame = CGRectMake(20, 100, 335, 40)) {
    root->view()->setBackgroundColor(UIColor::whiteColor());
    auto field = UITextField::create(frame);
    field->setFont(UIFont::systemFontOfSize(17));
    field->setTintColor(UIColor::redColor());
    field->setPlaceholder("输入");
    root->view()->addSubview(field);
    return field;
  }
  // The x in the window at which the field draws the end of `prefix` of its text.
  double xAfter(const std::shared_ptr<UITextField>& field, const std::string& prefix) {
    CGRect text = field->textRectForBounds(field->bounds());
    return field->convertRectToView(text, nullptr).origin.x + TextLayout::measure(prefix, field->font()).width;
  }
};

class Ranges : public UITextFieldDelegate {
 public:
  bool textField_shouldChangeCharactersInRange(UITextField&, NSRange range, const std::string& text) override {
    seen.push_back({range, text});
    return true;
  }
  std::vector<std::pair<NSRange, std::string>> seen;
};

TEST_F(TextFieldTest, KeysMoveTheCaretAndEditsHappenThere) {
  for (const auto& row : CaretEditing::alongTheText()) {
    SCOPED_TRACE(std::string(row.typed) + " / " + row.commands);
    auto field = editable();
    ScriptRunner runner;
    ScriptResult result = runner.run(std::string("tap placeholder \"输入\"\ntype \"") + row.typed + "\"\n" + row.commands);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(field->text(), row.text);
    EXPECT_EQ(field->caretPosition(), row.caret);
    field->resignFirstResponder();
    field->removeFromSuperview();
  }

  auto field = editable();
  auto ranges = std::make_shared<Ranges>();
  field->delegate = ranges;
  ScriptRunner runner;
  ScriptResult result = runner.run(std::string("tap placeholder \"输入\"\n") + CaretEditing::kRangeCommands);
  ASSERT_TRUE(result.ok) << result.message;
  CaretEditing::expectRangesAtTheCaret(ranges->seen, field->text());
}

// The click that begins editing puts the caret at the end; a click while editing puts it at the
// nearest place between two characters, and the caret is drawn there.
TEST_F(TextFieldTest, AClickInsideTheTextPutsTheCaretThere) {
  struct Row {
    const char* typed;
    const char* before;  // where the second click lands: just after this part of the text
    const char* inserted;
    const char* text;
  };
  const Row rows[] = {
      {"abcdef", "ab", "X", "abXcdef"},
      {"abcdef", "", "X", "Xabcdef"},
      {"你好世界", "你好世", "们", "你好世们界"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    auto field = editable();
    ScriptRunner runner;
    CGRect frame = field->convertRectToView(field->bounds(), nullptr);
    const int y = static_cast<int>(CGRectGetMidY(frame));
    const int x = static_cast<int>(std::lround(xAfter(field, row.before)));
    auto at = [&](int px) { return "tap at " + std::to_string(px) + " " + std::to_string(y) + "\n"; };
    ScriptResult result = runner.run(at(x) + "type \"" + row.typed + "\"\n");
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(field->text(), row.typed) << "the first click put the caret inside";
    result = runner.run(at(x));
    ASSERT_TRUE(result.ok) << result.message;
    Seen seen = look(field);
    EXPECT_NEAR(seen.caretX, x, 2) << "the caret is not drawn where it stands";
    ASSERT_TRUE(runner.run(std::string("type \"") + row.inserted + "\"\n").ok);
    EXPECT_EQ(field->text(), row.text);
    field->resignFirstResponder();
    field->removeFromSuperview();
  }
}

// Moved by keys, the caret is drawn between the characters it stands between; in text wider
// than the field, the text scrolls so the caret stays in view.
TEST_F(TextFieldTest, TheCaretIsDrawnWhereItStands) {
  auto field = editable();
  ASSERT_TRUE(field->becomeFirstResponder());
  field->insertText("MMMMMM");
  for (int i = 0; i < 3; ++i) field->moveCaret(UIResponder::CaretMove::Left);
  EXPECT_NEAR(look(field).caretX, xAfter(field, "MMM"), 2);
  field->moveCaret(UIResponder::CaretMove::Home);
  EXPECT_NEAR(look(field).caretX, xAfter(field, ""), 2);
  field->moveCaret(UIResponder::CaretMove::End);
  EXPECT_NEAR(look(field).caretX, xAfter(field, "MMMMMM"), 3);
  field->removeFromSuperview();

  // Wider than the field: the end in view, then the start with the caret at the left edge, then
  // the end again.
  auto narrow = editable(CGRectMake(20, 100, 200, 40));
  ASSERT_TRUE(narrow->becomeFirstResponder());
  narrow->insertText("MMMMMMMMMM" + std::string(60, '.'));
  Seen end = look(narrow);
  EXPECT_GT(end.caretX, 200);
  EXPECT_EQ(end.tall.count, 0) << "the end shows dots alone";
  narrow->moveCaret(UIResponder::CaretMove::Home);
  Seen start = look(narrow);
  EXPECT_LE(start.caretX, 23);
  narrow->moveCaret(UIResponder::CaretMove::Right);
  narrow->moveCaret(UIResponder::CaretMove::Right);
  Seen two = look(narrow);
  EXPECT_NEAR(two.caretX, xAfter(narrow, "MM"), 2) << "the text scrolled while the caret was in view";
  narrow->moveCaret(UIResponder::CaretMove::End);
  EXPECT_GT(look(narrow).caretX, 200);
}

TEST_F(TextFieldTest, FollowsTheCaretPastItsWidthAndStandsAtTheStartOnceTheTextFits) {
  for (auto alignment : {NSTextAlignment::Left, NSTextAlignment::Center}) {
    SCOPED_TRACE(alignment == NSTextAlignment::Left ? "left" : "centre");
    root->view()->setBackgroundColor(UIColor::whiteColor());
    auto field = UITextField::create(CGRectMake(20, 100, 200, 40));
    field->setFont(UIFont::systemFontOfSize(17));
    field->textAlignment = alignment;
    field->setTintColor(UIColor::redColor());
    root->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    field->insertText(std::string(60, '.'));
    field->insertText("MMMMMMMMMM");

    // Typed past the width: the caret inside the field at its right end, the Ms just before it.
    Seen typed = look(field);
    ASSERT_GE(typed.caretX, 0) << "no caret";
    EXPECT_LT(typed.caretX, 220);
    EXPECT_GT(typed.caretX, 200);
    ASSERT_GT(typed.tall.count, 0) << "the end of the text is out of view";
    EXPECT_LE(typed.caretX - typed.tall.maxX, 4);
    EXPECT_LE(typed.text.minX, 22) << "the field is not filled from its left edge";

    // Editing ended: the start of the text, dots alone.
    ASSERT_TRUE(field->resignFirstResponder());
    Seen ended = look(field);
    EXPECT_EQ(ended.caretX, -1);
    EXPECT_EQ(ended.tall.count, 0) << "the field still shows the end of its text";

    // Edited again and shortened until it fits: it stands where its alignment puts it, the caret
    // right after it.
    ASSERT_TRUE(field->becomeFirstResponder());
    for (int i = 0; i < 65; ++i) field->deleteBackward();
    ASSERT_EQ(field->text(), ".....");
    Seen shortened = look(field);
    ASSERT_GT(shortened.text.count, 0);
    if (alignment == NSTextAlignment::Left) EXPECT_LE(shortened.text.minX, 24);
    else EXPECT_NEAR(shortened.text.midX(), 120, 4);
    EXPECT_LE(shortened.caretX - shortened.text.maxX, 4);
    field->resignFirstResponder();
    field->removeFromSuperview();
  }
}

}  // namespace
