#pragma once
// "学习统计": the pupil's average scores by month: a row of month buttons and, for the chosen
// month, a line chart of the days ("学习概况") and a bar chart of the weeks ("测试平均成绩"),
// all from "/Examination/GetLearningStatistics", asked at each appearance. Built in code.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "network/KpRequestOwner.h"
#include "uikit/UICollectionView.h"
#include "uikit/UICollectionViewDataSource.h"
#include "uikit/UICollectionViewDelegate.h"
#include "uikit/UITableView.h"
#include "uikit/UIViewController.h"

class AVAudioPlayer;
class UIButton;

class Kp_StudyCountController : public UIViewController,
                                public UITableViewDataSource,
                                public UITableViewDelegate,
                                public UICollectionViewDataSource,
                                public UICollectionViewDelegate {
 public:
  OBJECT_CLASS(Kp_StudyCountController)

  // One month's figures, the scores as the text of their integer reading.
  struct MonthData {
    std::vector<std::string> allstudytime, allstudyvalue, allweek, allweekvalue;
  };
  // The text a score is charted as: its 32-bit integer reading (92.5 gives "92").
  static std::string scoreText(const Value& score);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void goBack(const std::shared_ptr<UIButton>& sender);
  void getData();
  void loadDataWithMonth(int month);

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                           const NSIndexPath& indexPath) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;

  long collectionView_numberOfItemsInSection(const std::shared_ptr<UICollectionView>& cv, long section) override;
  std::shared_ptr<UICollectionViewCell> collectionView_cellForItemAtIndexPath(const std::shared_ptr<UICollectionView>& cv,
                                                                             const NSIndexPath& indexPath) override;
  void collectionView_didSelectItemAtIndexPath(const std::shared_ptr<UICollectionView>& cv,
                                               const NSIndexPath& indexPath) override;
  void collectionView_didDeselectItemAtIndexPath(const std::shared_ptr<UICollectionView>& cv,
                                                 const NSIndexPath& indexPath) override;

  std::vector<std::string> montharray;
  std::map<std::string, MonthData> alldata;
  int currentmonth = 0;
  std::shared_ptr<UICollectionView> monthView;
  std::shared_ptr<UITableView> chartTable;
  std::shared_ptr<AVAudioPlayer> player;

 private:
  void reply(const Value& reply);
  KpRequestOwner requests_;
};
