// A text field as it is drawn while text is typed past its width: the caret and the text just
// before it stay in view; once the text fits again, or editing ends, it stands at its start.
#include <gtest/gtest.h>

#include <string>

#include "Pixels.h"
#include "WidgetTest.h"
#include "render/ViewRenderer.h"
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
};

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
