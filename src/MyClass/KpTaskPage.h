#pragma once
// The tasks of one class as a cover flow of cards ("班级任务"), scene "KpTaskPage" of "MyClass".
// A teacher (`clsId`) opens a task's results and adds tasks with "+" (textbook, unit, chooser,
// back here); a pupil (`isHidden` "123", `classId`) opens a task in the task-item player.
#include <memory>
#include <string>
#include <vector>

#include "MyClass/KpClassTask.h"
#include "MyClass/KpZStudentTask.h"
#include "network/KpRequestOwner.h"
#include "uikit/UICollectionViewDataSource.h"
#include "uikit/UICollectionViewDelegate.h"
#include "uikit/UIViewController.h"

class AVAudioPlayer;
class CoverFlowLayout;
class UICollectionView;
class UIImage;

class KpTaskPage : public UIViewController, public UICollectionViewDataSource, public UICollectionViewDelegate {
 public:
  OBJECT_CLASS(KpTaskPage)

  std::string clsId;
  std::string classId;
  std::string isHidden;
  std::vector<KpClassTask> teacherTasks;
  std::vector<KpZStudentTask> pupilTasks;
  std::weak_ptr<UICollectionView> collectionView;
  std::weak_ptr<CoverFlowLayout> flowLayout;
  Value dict;
  std::shared_ptr<AVAudioPlayer> player;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillLayoutSubviews() override;
  void viewDidLayoutSubviews() override;
  UIStatusBarStyle preferredStatusBarStyle() const override { return UIStatusBarStyle::LightContent; }

  void loadDataTeacher();
  void loadDataStudent();
  void nextPage();
  void doBack();
  static std::shared_ptr<UIImage> scaleToSize(const std::shared_ptr<UIImage>& image, CGSize size);

  long collectionView_numberOfItemsInSection(const std::shared_ptr<UICollectionView>& cv, long section) override;
  std::shared_ptr<UICollectionViewCell> collectionView_cellForItemAtIndexPath(const std::shared_ptr<UICollectionView>& cv,
                                                                              const NSIndexPath& ip) override;
  void collectionView_didSelectItemAtIndexPath(const std::shared_ptr<UICollectionView>& cv, const NSIndexPath& ip) override;
  void scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>& scrollView) override;

 private:
  bool teacher() const;
  // The layout pass reloads the cells, which lays them out again: not a request, so not the
  // request owner's to say.
  bool laying_ = false;
  // A list refused or not sent: no cell stands for a task the class may no longer have.
  void dropTasks(const std::string& message);
  KpRequestOwner requests_;
};
