#pragma once
#include "foundation/ObjectClass.h"
// The wrong questions of one knowledge point of a submitted test, as number buttons that open
// the wrong-question browser (nib "KpZMyWrongViewController": the frame `KuangIV` the numbers
// are laid out in, the label `NumLB`, a back button).
#include <memory>
#include <string>
#include <vector>

#include "training/KpZResult.h"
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
};

// The explanation videos of a knowledge point, as a grid of video cells (nib
// "KpZKnowlegeVideoViewController"); a cell opens the video player.
#include "uikit/UICollectionView.h"
#include "uikit/UICollectionViewDataSource.h"
#include "uikit/UICollectionViewDelegate.h"

class KpZKnowlegeVideoViewController : public UIViewController,
                                       public UICollectionViewDataSource,
                                       public UICollectionViewDelegate {
 public:
  OBJECT_CLASS(KpZKnowlegeVideoViewController)
  static std::shared_ptr<KpZKnowlegeVideoViewController> initWithNibName(const std::string& nibName);
  static void registerNib();

  std::string KnowledgePointCategoryId;
  std::vector<WrongVideo> dataSource;
  std::shared_ptr<UICollectionView> myCO;
  std::shared_ptr<UIImageView> KuangIV;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void Back(const std::shared_ptr<UIControl>& sender);

  long collectionView_numberOfItemsInSection(const std::shared_ptr<UICollectionView>& cv, long section) override;
  std::shared_ptr<UICollectionViewCell> collectionView_cellForItemAtIndexPath(const std::shared_ptr<UICollectionView>& cv,
                                                                             const NSIndexPath& indexPath) override;
  void collectionView_didSelectItemAtIndexPath(const std::shared_ptr<UICollectionView>& cv,
                                               const NSIndexPath& indexPath) override;
};
