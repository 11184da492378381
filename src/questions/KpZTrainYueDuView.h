#pragma once
#include "foundation/ObjectClass.h"
// The body of a page whose group is built round a passage: the passage box (the stem, plain or
// HTML, and the group's picture, which opens the picture viewer) and, below it, a drawer of
// questions the pupil pulls up by its handle, one question per page of a horizontal pager. In
// the training mode the answer controls are wired to the training screen, which judges them; in
// the read-only mode each page shows the stored answer, the right answer and the analysis and
// takes no touches.
#include <memory>
#include <string>

#include "exam/KpZTestTrain.h"
#include "questions/KpZAnswerTarget.h"
#include "uikit/UIView.h"

class PvZoomPicture;
class UIButton;
class UIGestureRecognizer;
class UIImageView;
class UIScrollView;

class KpZTrainYueDuView : public UIView {
 public:
  OBJECT_CLASS(KpZTrainYueDuView)
  static std::shared_ptr<KpZTrainYueDuView> initWithData(const KpZTestTrainGroup& group, bool isErrorList);

  void makeView();
  std::shared_ptr<UIView> daAnJiheViewWithQuestionList(const KpZTestTrainQuestion& q, int idx);
  std::shared_ptr<UIButton> getButtonWithContent(const std::string& content, CGRect frame, int answerIdx, int questionIdx);
  void bottonViewDidPan(const std::shared_ptr<UIGestureRecognizer>& pan);
  void bottonChanged();
  void topChanged();
  void imageTap(const std::shared_ptr<UIGestureRecognizer>& tap);
  static std::shared_ptr<UIViewController> getCurrentRootViewController();

  // Whether a stem is read as HTML: it opens with a tag and the rest after that tag is one line.
  static bool stemIsHTML(const std::string& stem);

  KpZTestTrainGroup questionGroupList;
  bool isErrorList = false;
  std::weak_ptr<KpZAnswerTarget> fromView;
  std::string grammerAndFill;
  std::string tryagain;
  std::shared_ptr<PvZoomPicture> zoomPictureView;
  std::shared_ptr<UIView> yuedu_tiganView, buttonView;
  std::shared_ptr<UIImageView> yuedu_topImageV, yuedu_buttomBgV;
  std::shared_ptr<UIScrollView> yuedu_titleScroll, yuedu_Sc;
  float oriTopHeight = 0, firstY = 0, firstTop_height = 0;
};
