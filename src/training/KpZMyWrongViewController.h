#pragma once
#include "foundation/ObjectClass.h"
// The wrong questions of one knowledge point of a submitted test, as number buttons that open
// the wrong-question browser (nib "KpZMyWrongViewController": the frame `KuangIV` the numbers
// are laid out in, the label `NumLB`, a back button).
#include <memory>
#include <string>
#include <vector>

#include "exam/KpZResult.h"
#include "network/KpRequestOwner.h"
#include "uikit/UIViewController.h"

class UIControl;
class UIImageView;
class UILabel;
class UIScrollView;

class KpZMyWrongViewController : public UIViewController {
 public:
  OBJECT_CLASS(KpZMyWrongViewController)
  static std::shared_ptr<KpZMyWrongViewController> initWithNibName(const std::string& nibName);
  static void registerNib();

  std::string StudentExaminationId, KnowledgePointCategoryID, weekIndex, teachingPlanId;
  std::vector<KpZStudentQuestionList> dataSource;
  std::shared_ptr<UIImageView> KuangIV;
  std::shared_ptr<UILabel> NumLB;
  std::shared_ptr<UIScrollView> grid;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void GetBtn();
  void CuoTi(const std::shared_ptr<UIControl>& sender);
  void back(const std::shared_ptr<UIControl>& sender);

 private:
  KpRequestOwner requests_;
};
