/*
 * The controller serves as its own collection view data source and delegate, so the grid it
 * creates in viewDidLoad reads dataSource directly and selections come back to it. The nib fills
 * KuangIV and wires Back; the grid itself is made in viewDidLoad.
 */
#pragma once
#include "foundation/ObjectClass.h"
// The explanation videos of a knowledge point, as a grid of video cells (nib
// "KpZKnowlegeVideoViewController"); a cell opens the video player.
#include <memory>
#include <string>
#include <vector>

#include "exam/KpZResult.h"
#include "network/KpRequestOwner.h"
#include "uikit/UICollectionView.h"
#include "uikit/UICollectionViewDataSource.h"
#include "uikit/UICollectionViewDelegate.h"
#include "uikit/UIViewController.h"

class UIControl;
class UIImageView;

class KpZKnowlegeVideoViewController : public UIViewController,
                                       public UICollectionViewDataSource,
                                       public UICollectionViewDelegate {
 public:
  OBJECT_CLASS(KpZKnowlegeVideoViewController)
  static std::shared_ptr<KpZKnowlegeVideoViewController> initWithNibName(const std::string& nibName);
  static void registerNib();

  // Read once, when viewDidLoad sends the request; it has to be set before the view loads.
  std::string KnowledgePointCategoryId;
  // Appended to by each successful reply; its size is the item count of the grid.
  std::vector<WrongVideo> dataSource;
  // Created in viewDidLoad, sized from KuangIV.
  std::shared_ptr<UICollectionView> myCO;
  // Set by the nib builder; viewDidLoad reads its frame, so the nib must have loaded first.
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

 private:
  // Owns the "videos" request started in viewDidLoad.
  KpRequestOwner requests_;
};
