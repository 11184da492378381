#pragma once
// The textbook screen of the class pages ("教材选择"): the covers of the textbooks of a region on
// a paging carousel; the region button opens the region choice. With `flag` YES a tapped cover
// is handed to the delegate and the screen closes (start-week screen); with `flag` NO it opens
// the unit choice of the book for a class task (`classId`, `challenge`).
#include <memory>
#include <string>
#include <vector>

#include "network/KpRequestOwner.h"
#include "pagedflow/PagedFlowView.h"
#include "textbooks/KpPleaseStudy.h"
#include "uikit/UIViewController.h"

class UIBarButtonItem;
class UIButton;

class KpMaterialsSelectionDelegate {
 public:
  virtual ~KpMaterialsSelectionDelegate() = default;
  virtual void sendJiaoCaiName(const std::string& name, const std::string& bookId) = 0;
};

class KpMaterialsSelection : public UIViewController, public PagedFlowViewDataSource, public PagedFlowViewDelegate {
 public:
  OBJECT_CLASS(KpMaterialsSelection)

  std::weak_ptr<KpMaterialsSelectionDelegate> delegate;
  bool flag = false;
  std::string classId;
  int challenge = 0;
  std::string isHidden;
  std::string jiaocaiName;
  std::string bookId;
  std::vector<KpPleaseStudy> _bookArray;
  std::shared_ptr<UIBarButtonItem> rightBtn;

  static constexpr int kCarouselTag = 1001;

  void viewDidLoad() override;
  void netWork();
  void areaCity();
  void bookBtnClick(const std::shared_ptr<UIButton>& sender);
  void doBack();

  long numberOfPagesInFlowView(const std::shared_ptr<PagedFlowView>& flowView) override;
  CGSize sizeForPageInFlowView(const std::shared_ptr<PagedFlowView>& flowView) override;
  std::shared_ptr<UIView> flowView_cellForPageAtIndex(const std::shared_ptr<PagedFlowView>& flowView, long index) override;

 private:
  void buildCarousel();
  KpRequestOwner requests_;
};
