#pragma once
#include "foundation/ObjectClass.h"
// The textbook choice ("教材选择"): covers on a paging carousel. By region (`flag` NO) a cover
// tap adds the textbook as the pupil's own in mode "1" and closes the chooser (or, as the first
// tab, toggles the side menu); by class (`flag` YES) it opens the class book's unit choice. The
// region button opens the region choice; "adressNetwork" reloads the covers by region.
#include <memory>
#include <vector>

#include "network/KpRequestOwner.h"
#include "study/KpZChooseBook3.h"
#include "pagedflow/PagedFlowView.h"
#include "uikit/UIViewController.h"

class UIButton;

class KpZChooseJiaoCaiViewController : public UIViewController,
                                       public PagedFlowViewDataSource,
                                       public PagedFlowViewDelegate {
 public:
  OBJECT_CLASS(KpZChooseJiaoCaiViewController)
  void viewDidLoad() override;

  void netWork();
  void choose();
  void creatFlowView();
  void bookCkick(const std::shared_ptr<UIButton>& sender);
  void leftCkick();
  void doBack();
  void placeButtonClick();

  long numberOfPagesInFlowView(const std::shared_ptr<PagedFlowView>& flowView) override;
  CGSize sizeForPageInFlowView(const std::shared_ptr<PagedFlowView>& flowView) override;
  std::shared_ptr<UIView> flowView_cellForPageAtIndex(const std::shared_ptr<PagedFlowView>& flowView,
                                                      long index) override;

  bool flag = false;
  bool popFromMain = false;
  int challenge = 0;

  std::vector<KpZChooseBook3> chooseBookarray;
  std::shared_ptr<UIButton> right;
  std::weak_ptr<UIButton> leftButton;
  std::weak_ptr<UIButton> placeButton;

  static constexpr int kCarouselTag = 1001;

 private:
  void handleCovers(const Value& reply);
  void closeOverParent();

  KpRequestOwner requests_;
};
