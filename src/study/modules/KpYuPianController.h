#pragma once
// The passage page (module code 4, and the passage that test training asks to redo): the passage
// in a framed box with its title, listen and picture buttons; a video button; and, folded down to
// its handle at the bottom, the question panel that the handle pulls up, paging through the
// questions. Choice and fill-in questions are judged on the page, sounded, locked and sent as
// they are answered; the last question's page carries the submit into the training result.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ObjectClass.h"
#include "network/KpRequestOwner.h"
#include "study/KpYuPian.h"
#include "uikit/UIViewController.h"

class AVAudioPlayer;
class MyBtn;
class PvZoomPicture;
class TloAVPlayer;
class UIButton;
class UIImageView;
class UILabel;
class UIPanGestureRecognizer;
class UIScrollView;
class UITextField;
class UITextView;
class UIView;

class KpYuPianController : public UIViewController {
 public:
  OBJECT_CLASS(KpYuPianController)

  static constexpr double kHandle = 36;
  static constexpr int kSubmitTag = 999;
  static constexpr int kContentTagBase = 100;
  static constexpr int kControlTagBase = 20;
  static constexpr int kMarkTagBase = 80;
  static constexpr int kCorrectLabelOffset = 10086;

  KpYuPian yupian;
  std::optional<std::string> where;
  std::optional<std::string> top;
  std::map<std::string, std::shared_ptr<TloAVPlayer>> musicDic;
  // The analysis label of each question, by the question's index.
  std::map<std::size_t, std::shared_ptr<UILabel>> anaDic;
  std::shared_ptr<PvZoomPicture> zoomPictureView;

  void setYupian(const KpYuPian& y) { yupian = y; }
  void setWhere(const std::optional<std::string>& w) { where = w; }
  void setTop(const std::optional<std::string>& t) { top = t; }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

  void doBack(const std::shared_ptr<UIButton>& sender);
  void soundClicks(const std::shared_ptr<UIButton>& sender);
  void playVideo(const std::shared_ptr<UIButton>& sender);
  void showPic(const std::shared_ptr<UIButton>& sender);
  void GetDaAn(const std::shared_ptr<MyBtn>& sender);
  void tianKong(const std::shared_ptr<MyBtn>& sender);
  void sub(const std::shared_ptr<UIButton>& sender);
  void bottonViewDidPan(const std::shared_ptr<UIPanGestureRecognizer>& pan);

  // The page with its passage, its view loaded (and so built once).
  static std::shared_ptr<KpYuPianController> initWitYuPian(const KpYuPian& passage);
  // An older layout of the page's top: a title strip with the image buttons "video" (tag 15) and
  // "help" (tag 16), which have no actions. Nothing shows it.
  std::shared_ptr<UIView> yuPianView();
  void topButtonClick(const std::shared_ptr<UIButton>& sender);
  // Plays the passage audio through the lesson player, or stops it when it plays.
  void videoClick();

  void getYuPianView();
  void bottonChanged();
  void topChanged();
  void boFangDuiCuo(const std::string& name);
  void stop();
  static CGSize getStringSizeOfRect(CGSize size, double fontSize, const std::string& text);

  // Views of the page (after the view has loaded).
  std::shared_ptr<UIView> titleView;
  std::shared_ptr<UIImageView> topImageV;
  std::shared_ptr<UIScrollView> titleSctoll;
  std::shared_ptr<UITextView> titleContentLb;
  std::shared_ptr<UIView> buttonView;
  std::shared_ptr<UIImageView> buttonBgV;
  std::shared_ptr<UIScrollView> sc;
  std::shared_ptr<UIButton> listenButton;
  std::shared_ptr<UIButton> videoButton;
  float oriTopHeight = 0;
  float firstY = 0;
  std::shared_ptr<AVAudioPlayer> player;

  // The question pages of the pager, in order.
  const std::vector<std::shared_ptr<UIScrollView>>& questionPages() const { return pages_; }
  bool isSubmitting() const { return requests_.onItsWay("submit"); }

 private:
  std::shared_ptr<UIView> questionPage(std::size_t i, double panelHeight);
  // A refused answer: its question (a choice) or its blank opens again, unmarked, the analysis
  // hidden.
  void reopenQuestion(const std::string& questionId, const std::string& refused);
  // What an answer shows on its question, given now or held from before: a choice's marks and its
  // locked question, a blank's text, verdict and locked row (true when right); the analysis.
  void showChoice(const std::shared_ptr<MyBtn>& option);
  bool showBlank(const std::shared_ptr<MyBtn>& ok, const std::string& typed);
  // An answer of question `i` as it goes out ("id" or "id|text") shown on its controls.
  void showAnswer(std::size_t i, const std::string& answer);
  // The answers a resumed attempt holds and those this device keeps unsent, shown as answered.
  void showHeldAnswers();
  // On a small screen the keyboard covers the lower part of the panel: while a fill-in field is
  // edited, its question page scrolls it above the keyboard, and back when editing ends.
  void fieldBeganEditing(const std::shared_ptr<UITextField>& field);
  void fieldEndedEditing(const std::shared_ptr<UITextField>& field);
  std::weak_ptr<UIScrollView> liftedPage_;
  UIEdgeInsets liftedInset_{};
  CGPoint liftedOffset_{};
  std::vector<std::shared_ptr<UIScrollView>> pages_;
  // The attempt was submitted on another device: the page takes nothing more and opens the
  // result the server holds.
  void submittedElsewhere();
  // The server's result of the attempt, pushed over the page while the page is on top.
  void openResult();
  bool closedElsewhere_ = false;
  // "submit": the flush of unsent answers, then the submit itself.
  KpRequestOwner requests_;
};
