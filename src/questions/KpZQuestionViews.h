#pragma once
// The pieces the test-training screen and the wrong-question browser build their question pages
// from, laid out alike on both: measuring, labels, the frame picture "kuang", a group's stem
// text, a question's text box, the option buttons of a choice, a drag question's picture and
// chips, a page's vertical scroller, its video button and the page → video register, and which
// option an option button's tag names. What the two screens do differently (answering and marks,
// the fill-in rows, some fonts and heights) stays with each screen; nothing here wires a handler.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quartz/CGGeometry.h"
#include "exam/KpZTestTrain.h"

class QuestionDragButton;
class UIButton;
class UIControl;
class UIImageView;
class UILabel;
class UIView;
class UIViewController;

class KpZQuestionViews {
 public:
  static double screenWidth();
  static double screenHeight();
  static bool isWebURL(const std::string& url);
  // The text's height in the system font of `fontSize` within `width`, wrapped by words (or
  // characters).
  static double textHeight(const std::string& text, double fontSize, double width, bool byChar = false);
  static std::shared_ptr<UILabel> label(CGRect frame, const std::string& text, double fontSize);
  // The frame picture stretched over `frame`.
  static std::shared_ptr<UIImageView> frameImage(CGRect frame);

  // A group's stem read as HTML (font 13), unlimited lines, sized to what it needs at `width`;
  // the caller places it.
  static std::shared_ptr<UILabel> stemLabel(const std::string& html, double width);

  // A question's text box (W: the screen width): a container at (10, 10, W − 30, fitted + 50)
  // holding the text (font 13, unlimited lines), as high as the text or, with `textFillsBox`,
  // filling the container's first fitted + 40 points; under the text, when the question has a
  // picture, a square picture of side screen height / 5, the container then reaching 10 below
  // it. The container lies on a frame picture at (0, 40, W − 20, fitted + 40). fitted: the
  // text's height at W − 40.
  struct TextBox {
    std::shared_ptr<UIImageView> kuang;
    std::shared_ptr<UIView> box;
    std::shared_ptr<UILabel> text;
    double fitted = 0;
  };
  static TextBox questionTextBox(const KpZTestTrainQuestion& q, bool textFillsBox);

  // An option button: the title in black, font 13, left-aligned, wrapping by words; the image
  // "choose<answer index>"; backgrounds "chooseBg1" and, selected, "chooseBg2"; the tag naming
  // question and option. No handler.
  static std::shared_ptr<UIButton> optionButton(const std::string& content, CGRect frame, int answerIdx, int questionIdx);
  using MakeOption = std::function<std::shared_ptr<UIButton>(const std::string& content, CGRect frame, int answerIdx,
                                                             int questionIdx)>;
  // A choice question's options one under the other from `y`, at x 10, W − 40 wide, each made
  // by `make`: a text option as high as its text in `fontSize` at W − 40 plus 50; a picture
  // option untitled and 180 high, its picture (aspect-fit, taking no touches) at (40, 10,
  // button width − 40, 150). `bottom` becomes the last one's bottom (`y` without options).
  static std::vector<std::shared_ptr<UIButton>> optionButtons(const KpZTestTrainQuestion& q, int questionIdx, double y,
                                                             double fontSize, const MakeOption& make, double& bottom);

  // A drag question's frame picture at (0, 40, W − 20, fitted + 40 + 40 × options + 20) added to
  // `view` with `text` over it; with a question picture, the picture at (text x, frame top + 10,
  // frame width − 20, screen height / 5), loaded as `loadDragPicture` (`aspectFit`: drawn
  // aspect-fit meanwhile).
  static std::shared_ptr<UIImageView> dragFrame(const std::shared_ptr<UIView>& view, const KpZTestTrainQuestion& q,
                                                const std::shared_ptr<UILabel>& text, double fitted, bool aspectFit);
  // Loads a drag question's picture; when it comes, the picture keeps its aspect within its
  // frame, is brought to the front, the text moves to 10 below it and the frame picture grows by
  // the picture's height + 20.
  static void loadDragPicture(const std::shared_ptr<UIImageView>& picture, const std::string& url,
                              const std::shared_ptr<UILabel>& text, const std::shared_ptr<UIImageView>& kuang);
  // The chip of option `i` of drag question `q`, titled with the option, dropping onto `text`.
  static std::shared_ptr<QuestionDragButton> dragChip(CGRect frame, const KpZTestTrainQuestion& q, std::size_t i,
                                                      const std::shared_ptr<UILabel>& text);

  // A page's body: a clear wrapper, screen wide and `height` high, holding a vertical scroller
  // of the same size (tag 99987) whose only subview is `content`.
  static std::shared_ptr<UIView> pageWrapper(const std::shared_ptr<UIView>& content, double height);
  // The video button of page `page` ("view_video", centred, tag page + 100000), its top at `y`.
  static std::shared_ptr<UIButton> videoButton(double y, std::size_t page);
  // The first question of a page with a video gives the page its video.
  static void noteVideo(std::map<std::string, std::string>& pageVideos, const KpZTestTrainQuestion& q, std::size_t page);
  // The player for the page of a video button, or null when that page has no video.
  static std::shared_ptr<UIViewController> videoPlayer(const std::map<std::string, std::string>& pageVideos,
                                                       const UIControl& button);

  // The question and the option an option button's tag names within `group`.
  struct Chosen {
    int questionIndex = 0;
    const KpZTestTrainQuestion* question = nullptr;
    const KpZTestTrainQuestionAnwser* option = nullptr;
  };
  static std::optional<Chosen> chosenOption(const KpZTestTrainGroup& group, int tag);
};
