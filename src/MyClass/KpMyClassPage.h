#pragma once
// The my-class tab ("我的班级"): the user's classes as a cover flow of cards. A teacher sees the
// classes they made, creates one in the overlay form (then sets its textbook and start week),
// opens a class's members and tasks, dissolves a class and saves its QR picture to the album. A
// pupil sees the classes they belong to, joins one, opens a class's tasks, challenges and
// classmates, and leaves a class. Every card button first stores the card's class id ("classId"
// for the teacher, "ClassId" for the pupil), which later screens read.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MyClass/KpAllClass.h"
#include "MyClass/KpZAllClass.h"
#include "network/KpRequestOwner.h"
#include "uikit/UIAlertView.h"
#include "uikit/UICollectionViewDataSource.h"
#include "uikit/UICollectionViewDelegate.h"
#include "uikit/UITextField.h"
#include "uikit/UIViewController.h"

class CoverFlowLayout;
class KpAddClassView;
class UICollectionView;
class UIGestureRecognizer;
class UITapGestureRecognizer;

class KpMyClassPage : public UIViewController,
                      public UICollectionViewDataSource,
                      public UICollectionViewDelegate,
                      public UIAlertViewDelegate,
                      public UITextFieldDelegate {
 public:
  OBJECT_CLASS(KpMyClassPage)

  // Teacher: KpAllClass; pupil: KpZAllClass; one of the two is in use.
  std::vector<KpAllClass> teacherClasses;
  std::vector<KpZAllClass> pupilClasses;
  std::size_t classCount() const;

  std::weak_ptr<UICollectionView> collectionView;
  std::weak_ptr<CoverFlowLayout> coverFlowLayout;
  // The collection view's distance from the top of the page.
  double top = 100;
  std::weak_ptr<KpAddClassView> addClsView;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;
  void viewDidLayoutSubviews() override;

  void creatTitleView();
  void clickAdd();
  void showLeftView();
  void viewTapped();
  void loadDataTeacher();
  void loadDataStudent();
  void longPressGesture(const std::shared_ptr<UIGestureRecognizer>& gesture);

  long collectionView_numberOfItemsInSection(const std::shared_ptr<UICollectionView>& cv, long section) override;
  std::shared_ptr<UICollectionViewCell> collectionView_cellForItemAtIndexPath(const std::shared_ptr<UICollectionView>& cv,
                                                                              const NSIndexPath& ip) override;
  void alertView_clickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;
  void textFieldDidBeginEditing(UITextField& tf) override;
  void textFieldDidEndEditing(UITextField& tf) override;

  static bool isTeacher();

 private:
  // Fetches a class list; on success `fill` stores it and the cards reload.
  void loadClassList(const std::string& url, std::function<void(KpMyClassPage&, const Value&)> fill);
  void teacherCard(int code, std::size_t index);
  void pupilCard(int code, std::size_t index);
  void formAction(int code);
  // Hides the create form together with its keyboard.
  void hideForm();
  void removeAfterReply(const std::string& classId, const Value& reply);
  void reloadCards();
  // Asks for the user's classes again, keeping the cards until the reply.
  void reloadClasses();
  void sendCreate(const Value& fields);
  void openStartWeek(const std::string& classId);
  // The layout pass reloads the cards, which lays them out again: not a request, so not the
  // request owner's to say.
  bool laying_ = false;
  static std::string leavePurpose(const std::string& classId) { return "leave " + classId; }
  KpRequestOwner requests_;
};
