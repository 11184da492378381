#pragma once
#include "foundation/ObjectClass.h"
// The free-study shelf ("随意学"), third tab: the covers of the chosen region's textbooks on a
// paging carousel; a cover opens its unit choice. The region button opens the region choice and
// "adressNetwork" reloads the covers.
#include <memory>
#include <vector>

#include "network/KpRequestOwner.h"
#include "study/Kp_baseViewController.h"
#include "textbooks/KpPleaseStudy.h"
#include "pagedflow/PagedFlowView.h"

class UIButton;

class Kp_PleasesStudyContoller : public Kp_baseViewController,
                                 public PagedFlowViewDataSource,
                                 public PagedFlowViewDelegate {
 public:
  OBJECT_CLASS(Kp_PleasesStudyContoller)
  void viewDidLoad() override;

  void creatTitleView();
  void netWork();
  void creatFlowView();
  void bookBtnClick(const std::shared_ptr<UIButton>& sender);
  void placeBtnClick();
  void showLeftView();
  // Nothing calls it.
  void btnclick();

  long numberOfPagesInFlowView(const std::shared_ptr<PagedFlowView>& flowView) override;
  CGSize sizeForPageInFlowView(const std::shared_ptr<PagedFlowView>& flowView) override;
  std::shared_ptr<UIView> flowView_cellForPageAtIndex(const std::shared_ptr<PagedFlowView>& flowView,
                                                      long index) override;

  std::vector<KpPleaseStudy> bookArray;
  std::shared_ptr<UIButton> right;

  static constexpr int kCarouselTag = 1001;

 private:
  // "covers": the region may change while a read is on its way; the newest read decides.
  KpRequestOwner requests_;
};
