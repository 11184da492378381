#pragma once
// The page of a vocabulary item: one word card per word, stacked in a scroll view 50 pt apart,
// and the button into test training on the item (with the first word's ids). Leaving the page
// stops the lesson audio. The page sends no answers and stores nothing.
#include <memory>
#include <string>
#include <vector>

#include "foundation/ObjectClass.h"
#include "foundation/Value.h"
#include "study/KpWord.h"
#include "uikit/UITableView.h"
#include "uikit/UIViewController.h"

class KpZWordView;
class UIButton;
class UIScrollView;

class KpWordViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
 public:
  OBJECT_CLASS(KpWordViewController)

  static constexpr const char* kNoWordAudioToast = "当前词汇没有音频文件";

  std::vector<KpWord> wordarray;
  std::string where;
  float lastY = 0;
  long long tagNum = 0;
  KpWord word;
  // Made empty on first use.
  Value& yinjiDic() { return yinjiDic_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // Lays out the scroll view, the cards and the training button.
  void it();
  std::shared_ptr<KpZWordView> createViewWithWordNumber(std::size_t index);
  void enterTrainClick();
  // Handlers of an older layout that no control sends.
  void soundClick(const std::shared_ptr<UIButton>& sender);
  void soundClickYin(const std::shared_ptr<UIButton>& sender);

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) override { return 0; }
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                   const NSIndexPath&) override {
    return nullptr;
  }

  // The scroll view of the cards and the cards in word order (after the view has loaded).
  std::shared_ptr<UIScrollView> scrollView() const { return scroll_; }
  const std::vector<std::shared_ptr<KpZWordView>>& cards() const { return cards_; }

 private:
  Value yinjiDic_ = Value::object();
  std::shared_ptr<UIScrollView> scroll_;
  std::vector<std::shared_ptr<KpZWordView>> cards_;
};
