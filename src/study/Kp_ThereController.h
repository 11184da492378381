#pragma once
#include "foundation/ObjectClass.h"
// The unit choice ("单元选择"): the units of one textbook on a paging carousel. In free study a
// unit tap asks whether the unit is open and pushes its knowledge modules, or offers to unlock
// it with energy; on the class roads (`flag` YES) it opens the class's task chooser instead.
#include <memory>
#include <string>
#include <vector>

#include "network/KpRequestOwner.h"
#include "study/KpTextBookUnit.h"
#include "pagedflow/PagedFlowView.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIViewController.h"

class AVAudioPlayer;
class UIButton;

class Kp_ThereController : public UIViewController,
                           public PagedFlowViewDataSource,
                           public PagedFlowViewDelegate,
                           public UIAlertViewDelegate {
 public:
  OBJECT_CLASS(Kp_ThereController)
  void viewWillAppear(bool animated) override;
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void loadDataUnit();
  void unitBtnClick(const std::shared_ptr<UIButton>& sender);
  void alertView_clickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;
  void doBack();

  long numberOfPagesInFlowView(const std::shared_ptr<PagedFlowView>& flowView) override;
  CGSize sizeForPageInFlowView(const std::shared_ptr<PagedFlowView>& flowView) override;
  std::shared_ptr<UIView> flowView_cellForPageAtIndex(const std::shared_ptr<PagedFlowView>& flowView,
                                                      long index) override;

  std::string bookID;
  bool flag = false;
  int challenge = 0;
  std::string where;
  std::string classId;

  std::vector<KpTextBookUnit> unitArray;
  std::string str;
  std::shared_ptr<AVAudioPlayer> player;

 private:
  void pushModules(const std::string& unitId, const std::string& entryTag);
  // Purposes: "units", and "unit" for a unit's check or unlock (one at a time, so the modules are
  // pushed once, and never after the screen was left).
  KpRequestOwner requests_;
};
