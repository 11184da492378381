#pragma once
// The knowledge-point page of the task-item player (module code 5): the point's name on a title
// plate, its explanation in a scrolling box, the explanation video, a grid of classic-example
// videos (three a row; tags 500 + index) and the button into test training on the item. It
// makes no request of its own; the video player and test training open through their slots.
#include <memory>
#include <string>

#include "foundation/ObjectClass.h"
#include "study/KpKnowledge.h"
#include "uikit/UIViewController.h"

class UIButton;
class UIScrollView;

class KpKnowledgeController : public UIViewController {
 public:
  OBJECT_CLASS(KpKnowledgeController)

  static constexpr int kExampleTagBase = 500;
  static constexpr const char* kNoVideoToast = "该视频正在升级,敬请期待!";

  KpKnowledge knowledge;
  std::string where;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Builds the layout (once).
  void knowledgeView();
  void videoButtonClick();
  void GOGO(const std::shared_ptr<UIButton>& sender);
  void enterTrainClick();

  // The page's main scroll view (after the view has loaded).
  std::shared_ptr<UIScrollView> scrollView() const { return scroll_; }

 private:
  void openVideo(const std::string& videoId);
  std::shared_ptr<UIScrollView> scroll_;
};
