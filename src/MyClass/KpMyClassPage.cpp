/*
 * Shows the user's classes as cards on a cover-flow collection view: one kind of card for a
 * teacher and another for a pupil, chosen on each call from the stored login type. viewWillAppear
 * clears both lists and loads the one for that role through loadClassList, whose reply fills the
 * list and reloads the cards. A card's block calls teacherCard or pupilCard with a code that opens
 * members, tasks, a start week or challenges, or asks to dissolve or leave the class. The answer
 * to that question posts the request, and removeAfterReply then takes the card out. A teacher's
 * add button shows an in-page form whose submit creates a class and opens its start week.
 */
#include "MyClass/KpMyClassPage.h"

#include <algorithm>

#include "MyClass/KpAddClassView.h"
#include "MyClass/KpStartWeek.h"
#include "MyClass/KpStudentAddClass.h"
#include "MyClass/KpStudentClassCell.h"
#include "MyClass/KpTeacherClassCell.h"
#include "MyClass/KpZDeleteAlertView.h"
#include "MyClass/KpZMemberViewController.h"
#include "MyClass/KpZMyChallenge.h"
#include "MyClass/KpMemberPage.h"
#include "MyClass/KpTaskPage.h"
#include "circleloading/CircleLoadingView.h"
#include "classify/KpFitText.h"
#include "classify/ProgressHUD_Toast.h"
#include "coverflow/CoverFlowLayout.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSUserDefaults.h"
#include "net/WebImage.h"
#include "network/KpNetwork.h"
#include "progresshud/ProgressHUD.h"
#include "uikit/PHPhotoLibrary.h"
#include "uikit/UIAlertAction.h"
#include "uikit/UIAlertController.h"
#include "uikit/UIButton.h"
#include "uikit/UICollectionView.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UILongPressGestureRecognizer.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UITabBar.h"
#include "uikit/UITabBarController.h"
#include "uikit/UITapGestureRecognizer.h"
#include "network/KpReply.h"
#include "classify/KpLayout.h"

namespace {

using KpLayout::screenSize;

// Stores a string in the standard user defaults; the card handlers use it to record the class they
// act on.
void setDefault(const std::string& key, const std::string& value) {
  NSUserDefaults::standardUserDefaults().setObject(value, key);
}

}  // namespace

// The role is read from the defaults on every call, so it follows whatever login stored last.
// classCount and the choice of cell both depend on it.
bool KpMyClassPage::isTeacher() {
  return stringValue(NSUserDefaults::standardUserDefaults().objectForKey("loginType")) == "Teacher-";
}

// The count is taken from whichever list matches the current role; the other list is not
// consulted.
std::size_t KpMyClassPage::classCount() const { return isTeacher() ? teacherClasses.size() : pupilClasses.size(); }

void KpMyClassPage::loadView() {
  // The scene: the page's view holding the collection view with its cover-flow layout.
  const CGSize s = screenSize();
  auto v = UIView::create(CGRectMake(0, 0, s.width, s.height));
  v->setBackgroundColor(UIColor::whiteColor());
  // The layout and the collection view are kept only as weak members; the view hierarchy owns
  // them.
  auto layout = CoverFlowLayout::create();
  // top is the gap above the cards, and 49 points are left free at the bottom.
  // viewWillLayoutSubviews recomputes this frame from the same numbers.
  auto cv = UICollectionView::create(CGRectMake(0, top, s.width, s.height - top - 49), layout);
  v->addSubview(cv);
  setView(v);
  collectionView = cv;
  coverFlowLayout = layout;
  auto self = this->self();
  cv->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(self));
  cv->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(self));
}

void KpMyClassPage::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto self = this->self();
  auto v = view();
  // The tap ends editing anywhere on the page. Turning cancelsTouchesInView off lets the cards and
  // buttons still get their own taps.
  auto tap = UITapGestureRecognizer::initWithTarget(self, &KpMyClassPage::viewTapped);
  tap->cancelsTouchesInView = false;
  v->addGestureRecognizer(tap);
  if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(false);
  // The background lies under the cards.
  auto background = UIImageView::create(v->bounds());
  background->setImage(UIImage::imageNamed(KpNetwork::isPrimarySchoolEdition() ? "jiaocaiBack" : "app_bg"));
  // Index 0 puts the background behind the collection view and every other subview.
  v->insertSubview(background, 0);
  auto cv = collectionView.lock();
  cv->setBackgroundColor(UIColor::clearColor());
  cv->setBackgroundView(nullptr);
  // The teacher cell is registered only for a teacher; the pupil cell is always registered.
  if (isTeacher()) cv->registerNib(UINib::nibWithName("KpTeacherClassCell"), "KpTeacherClassCellID");
  cv->registerNib(UINib::nibWithName("KpStudentClassCell"), "KpStudentClassCell");
  creatTitleView();
  // The add form comes from the "KpAddClassView" nib, with the page as owner. If the nib gives no
  // KpAddClassView, the page runs without a form and clickAdd returns early.
  auto views = UINib::loadNibNamed("KpAddClassView", std::static_pointer_cast<void>(self));
  auto form = views.empty() ? nullptr : std::dynamic_pointer_cast<KpAddClassView>(views.front());
  if (form) {
    for (const auto& f : {form->classNameField, form->teacherName, form->teacherMobile}) {
      // With the page as their delegate, these fields move the page up and back through
      // textFieldDidBeginEditing and textFieldDidEndEditing.
      f->delegate = std::static_pointer_cast<UITextFieldDelegate>(self);
    }
  }
  const CGSize s = screenSize();
  // On a short screen the cards start 44 points down. loadView has already used top, so the new
  // value takes effect at the next viewWillLayoutSubviews.
  if (s.height < 500) top = 44;
  if (form) {
    form->setFrame(CGRectMake(25, 100, s.width, 550));
    form->setCenter(CGPointMake(v->bounds().size.width / 2, v->bounds().size.height / 2));
    form->setBackgroundColor(UIColor::clearColor());
    v->addSubview(form);
    // The form stays built but hidden until clickAdd shows it.
    form->setHidden(true);
    addClsView = form;
  }
  // The loading circle stays up until the first list reply, which hides it whatever the outcome.
  CircleLoadingView::showInView(v, "", true);
}

void KpMyClassPage::creatTitleView() {
  const double w = screenSize().width;
  // The page draws its own 64-high bar holding the title and two buttons.
  auto bar = UIView::create(CGRectMake(0, 0, w, 64));
  auto image = UIImageView::create(bar->bounds());
  image->setImage(UIImage::imageNamed("nav"));
  bar->addSubview(image);
  auto title = UILabel::create(CGRectMake(0, 20, w, 30));
  title->setTextAlignment(NSTextAlignment::Center);
  title->setTextColor(UIColor::whiteColor());
  title->setText("我的班级");
  bar->addSubview(title);
  auto self = this->self();
  auto add = UIButton::buttonWithType(UIButtonType::Custom);
  add->setFrame(CGRectMake(w - 43, 25, 31, 31));
  add->setImage(UIImage::imageNamed("add"), UIControlStateNormal);
  add->accessibilityLabel = "add";
  add->addTarget(self, &KpMyClassPage::clickAdd, UIControlEventTouchUpInside);
  bar->addSubview(add);
  auto more = UIButton::buttonWithType(UIButtonType::Custom);
  more->setFrame(CGRectMake(14, 25, 29, 29));
  more->setImage(UIImage::imageNamed("more"), UIControlStateNormal);
  more->accessibilityLabel = "more";
  more->addTarget(self, &KpMyClassPage::showLeftView, UIControlEventTouchUpInside);
  bar->addSubview(more);
  view()->addSubview(bar);
}

// The side menu is not opened here; the "slideaction" notification is posted for whatever listens
// for it.
void KpMyClassPage::showLeftView() { NSNotificationCenter::defaultCenter().postNotificationName("slideaction"); }

void KpMyClassPage::viewTapped() { view()->endEditing(true); }

void KpMyClassPage::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(false);
  // Both lists are emptied before each load, so a change of role does not leave the other role's
  // cards behind.
  teacherClasses.clear();
  pupilClasses.clear();
  if (isTeacher()) {
    loadDataTeacher();
  } else {
    loadDataStudent();
  }
}

void KpMyClassPage::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  // Dropping "push" means sendCreate finds that ticket no longer live when a late reply comes in.
  requests_.drop("push");
}

void KpMyClassPage::viewWillLayoutSubviews() {
  UIViewController::viewWillLayoutSubviews();
  // The cover-flow layout is invalidated on each pass, so it recomputes for the new frame.
  if (auto layout = coverFlowLayout.lock()) layout->invalidateLayout();
  if (auto cv = collectionView.lock()) {
    const CGSize b = view()->bounds().size;
    // max keeps the height at zero or above when the view is shorter than top plus 49.
    cv->setFrame(CGRectMake(0, top, b.width, std::max(0.0, b.height - top - 49)));
  }
}

void KpMyClassPage::viewDidLayoutSubviews() {
  UIViewController::viewDidLayoutSubviews();
  // laying_ keeps this method from running again inside itself while layoutIfNeeded and reloadData
  // run below.
  if (laying_) return;
  laying_ = true;
  auto layout = coverFlowLayout.lock();
  auto cv = collectionView.lock();
  if (layout && cv) {
    // Cards are 200 by 291. The size is set before the layout and the reload, so the cards are
    // drawn at that size.
    layout->itemSize = CGSizeMake(200, 291);
    cv->layoutIfNeeded();
    cv->reloadData();
  }
  laying_ = false;
}

void KpMyClassPage::reloadCards() {
  if (auto cv = collectionView.lock()) {
    // Reloading first and then laying out places the cells for the new lists at once.
    cv->reloadData();
    cv->layoutIfNeeded();
  }
}

// Used by both roles: url picks the server's list, and fill copies the reply's data into the
// matching vector.
void KpMyClassPage::loadClassList(const std::string& url, std::function<void(KpMyClassPage&, const Value&)> fill) {
  std::weak_ptr<KpMyClassPage> weak = self();
  // Every list load, teacher or pupil, starts under the same purpose "list".
  auto ticket = requests_.start("list");
  KpNetwork::GETWeekWithURL(url, ticket.guard([weak, fill = std::move(fill)](const Value& reply) {
    auto self = weak.lock();
    if (!self) return;
    CircleLoadingView::hideInView(self->view(), true);
    if (KpReply::succeeded(reply)) {
      fill(*self, valueFor(reply, "data"));
    } else {
      // A null reply means no answer came and shows the network message; any other refusal shows
      // the server's message.
      ProgressHUD_Toast::showError(reply.is_null() ? Value("网络连接失败，请稍后重试") : valueFor(reply, "message"));
      // No card stands for a class the user may no longer have.
      self->teacherClasses.clear();
      self->pupilClasses.clear();
    }
    // The cards are reloaded on every reply, whether the list was filled or emptied.
    self->reloadCards();
  }));
}

// Asks the server again for the current role's list without clearing the cards first, unlike
// viewWillAppear.
void KpMyClassPage::reloadClasses() {
  if (isTeacher()) {
    loadDataTeacher();
  } else {
    loadDataStudent();
  }
}

void KpMyClassPage::loadDataTeacher() {
  loadClassList("/Teacher/ClassList", [](KpMyClassPage& page, const Value& data) {
    // fill clears first, so each reply replaces the list rather than adding to it; data that is
    // not an array leaves the list empty.
    page.teacherClasses.clear();
    if (data.is_array()) {
      for (const auto& c : data) page.teacherClasses.push_back(KpAllClass::initWithDictionary(c));
    }
  });
}

void KpMyClassPage::loadDataStudent() {
  loadClassList("/Student/MyClass", [](KpMyClassPage& page, const Value& data) {
    page.pupilClasses.clear();
    if (data.is_array()) {
      for (const auto& c : data) page.pupilClasses.push_back(KpZAllClass::initWithDictionary(c));
    }
  });
}

long KpMyClassPage::collectionView_numberOfItemsInSection(const std::shared_ptr<UICollectionView>&, long) {
  return static_cast<long>(classCount());
}

std::shared_ptr<UICollectionViewCell> KpMyClassPage::collectionView_cellForItemAtIndexPath(
    const std::shared_ptr<UICollectionView>& cv, const NSIndexPath& ip) {
  // The block captures the item's index, not the class, so the handlers check the index against
  // the list again when the card is tapped.
  const auto i = static_cast<std::size_t>(ip.item());
  std::weak_ptr<KpMyClassPage> weak = self();
  if (isTeacher()) {
    auto cell = std::dynamic_pointer_cast<KpTeacherClassCell>(cv->dequeueReusableCellWithReuseIdentifier("KpTeacherClassCellID", ip));
    // A missing cell, or an index past the end of the list, returns the cell as it was dequeued,
    // unfilled.
    if (!cell || i >= teacherClasses.size()) return cell;
    const KpAllClass& c = teacherClasses[i];
    // A long name takes the card's second line, then a smaller font, rather than losing its end.
    cell->classNameLabel->setFont(UIFont::boldSystemFontOfSize(17));
    cell->classNameLabel->setText(stringValue(c.Name));
    KpFitText::shrink(*cell->classNameLabel, 9);
    cell->classid = stringValue(c.ClassId);
    WebImage::setImageWithURL(cell->imgQRCode, stringValue(c.QrCode), UIImage::imageNamed("qrcode"));
    cell->imgQRCode->setUserInteractionEnabled(true);
    // Reused cards keep their recognizers, so the long press is added only to an image view that
    // has none yet.
    if (cell->imgQRCode->gestureRecognizers().empty()) {
      auto press = UILongPressGestureRecognizer::initWithTarget(self(), &KpMyClassPage::longPressGesture);
      // The QR code has to be held for 1.5 seconds before the save sheet opens.
      press->minimumPressDuration = 1.5;
      cell->imgQRCode->addGestureRecognizer(press);
    }
    cell->block = [weak, i](int code) {
      if (auto self = weak.lock()) self->teacherCard(code, i);
    };
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<KpStudentClassCell>(cv->dequeueReusableCellWithReuseIdentifier("KpStudentClassCell", ip));
  if (!cell || i >= pupilClasses.size()) return cell;
  const KpZAllClass& c = pupilClasses[i];
  // A long name takes the card's second line, then a smaller font, rather than losing its end.
  cell->classNameLbl->setFont(UIFont::boldSystemFontOfSize(17));
  cell->classNameLbl->setText(stringValue(c.className));
  KpFitText::shrink(*cell->classNameLbl, 9);
  cell->classid = stringValue(c.classId);
  cell->block = [weak, i](int code) {
    if (auto self = weak.lock()) self->pupilCard(code, i);
  };
  return cell;
}

// Codes from the teacher card: 1002 asks to dissolve the class, 1001 opens tasks or the start
// week, and 1000 opens members. Any other code only records the class id.
void KpMyClassPage::teacherCard(int code, std::size_t index) {
  if (index >= teacherClasses.size()) return;
  const std::string classId = stringValue(teacherClasses[index].ClassId);
  // The id is written under "classId" before any branch runs.
  setDefault("classId", classId);
  auto nav = navigationController();
  if (code == 1002) {
    auto alert = std::make_shared<KpZDeleteAlertView>("提示！", "确定解散该班级？",
                                                      std::static_pointer_cast<UIAlertViewDelegate>(self()),
                                                      "再想想", std::vector<std::string>{"解散"});
    // Tag 10 marks a dissolve: alertView_clickedButtonAtIndex posts DissolutionClass for it and
    // DropOutClass for any other tag.
    alert->setTag(10);
    alert->deletindex = static_cast<std::int32_t>(index);
    alert->classId = classId;
    alert->show();
  } else if (code == 1001) {
    // A class left without a textbook (its start-week screen went back or was never finished)
    // gets one first.
    if (teacherClasses[index].withoutTextbook) {
      auto week = KpStartWeek::create();
      week->clssId = classId;
      if (nav) nav->pushViewController(week, true);
      return;
    }
    auto page = std::dynamic_pointer_cast<KpTaskPage>(
        UIStoryboard::storyboardWithName("MyClass")->instantiateViewControllerWithIdentifier("KpTaskPage"));
    if (!page || !nav) return;
    page->clsId = classId;
    nav->pushViewController(page, true);
  } else if (code == 1000) {
    auto page = std::dynamic_pointer_cast<KpMemberPage>(
        UIStoryboard::storyboardWithName("MyClass")->instantiateViewControllerWithIdentifier("KpMemberPage"));
    if (!page || !nav) return;
    page->clsId = classId;
    page->classNameText = stringValue(teacherClasses[index].Name);
    nav->pushViewController(page, true);
  }
}

// Codes from the pupil card: 3002 opens classmates, 3001 challenges and 3000 tasks; every other
// code asks to leave the class.
void KpMyClassPage::pupilCard(int code, std::size_t index) {
  if (index >= pupilClasses.size()) return;
  const std::string classId = stringValue(pupilClasses[index].classId);
  // The pupil path stores the id under "ClassId", a different key from the "classId" the teacher
  // path writes.
  setDefault("ClassId", classId);
  auto nav = navigationController();
  if (code == 3002) {
    auto mates = KpZMemberViewController::create();
    mates->clsName = stringValue(pupilClasses[index].className);
    mates->classId = classId;
    if (nav) nav->pushViewController(mates, true);
  } else if (code == 3001) {
    auto challenges = KpZMyChallenge::create();
    challenges->classId = classId;
    if (nav) nav->pushViewController(challenges, true);
  } else if (code == 3000) {
    auto page = std::dynamic_pointer_cast<KpTaskPage>(
        UIStoryboard::storyboardWithName("MyClass")->instantiateViewControllerWithIdentifier("KpTaskPage"));
    if (!page || !nav) return;
    // The pupil's task page gets isHidden "123" and its classId field, where the teacher path sets
    // clsId.
    page->isHidden = "123";
    page->classId = classId;
    nav->pushViewController(page, true);
  } else {
    auto alert = std::make_shared<KpZDeleteAlertView>("提示！", "确定退出该班级？",
                                                      std::static_pointer_cast<UIAlertViewDelegate>(self()),
                                                      "再想想", std::vector<std::string>{"退出"});
    alert->setTag(0);
    alert->deletindex = static_cast<std::int32_t>(index);
    alert->classId = classId;
    alert->show();
  }
}

void KpMyClassPage::alertView_clickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) {
  auto* asked = dynamic_cast<KpZDeleteAlertView*>(&alertView);
  // Only button 1, the first button after cancel (解散 or 退出), acts. Other buttons, and alerts that
  // are not a KpZDeleteAlertView, return.
  if (buttonIndex != 1 || !asked) return;
  // The id comes from the alert, not from the index, since the list may have changed while the
  // alert was up.
  const std::string classId = asked->classId;
  // A second press while the first is on its way would be refused as a class no longer there.
  if (requests_.onItsWay(leavePurpose(classId))) return;
  auto ticket = requests_.start(leavePurpose(classId));
  std::weak_ptr<KpMyClassPage> weak = self();
  auto done = ticket.guard([weak, classId](const Value& reply) {
    if (auto self = weak.lock()) self->removeAfterReply(classId, reply);
  });
  // Without a reply the class may be gone or not: the list is asked for again.
  auto failed = ticket.guard([weak](const Value&, const std::string&) {
    auto self = weak.lock();
    if (!self) return;
    ProgressHUD_Toast::showError("请求失败");
    self->reloadClasses();
  });
  if (alertView.tag() == 10) {
    KpNetwork::POSTWithURL("/Teacher/DissolutionClass", Value{{"ClassId", classId}}, done, failed);
  } else {
    KpNetwork::POSTWithURL("/Student/DropOutClass", Value{{"ClassId", classId}}, done, failed);
  }
}

void KpMyClassPage::removeAfterReply(const std::string& classId, const Value& reply) {
  if (!KpReply::succeeded(reply)) {
    ProgressHUD_Toast::showError(valueFor(reply, "message"));
    // A refusal may mean the class is no longer there: the cards show what the server has.
    reloadClasses();
    return;
  }
  // The card is found by its class id: the list may have been rebuilt since the question.
  std::optional<std::size_t> found;
  if (isTeacher()) {
    for (std::size_t i = 0; i < teacherClasses.size(); ++i) {
      if (stringValue(teacherClasses[i].ClassId) == classId) found = i;
    }
    if (found) teacherClasses.erase(teacherClasses.begin() + static_cast<std::ptrdiff_t>(*found));
  } else {
    for (std::size_t i = 0; i < pupilClasses.size(); ++i) {
      if (stringValue(pupilClasses[i].classId) == classId) found = i;
    }
    if (found) pupilClasses.erase(pupilClasses.begin() + static_cast<std::ptrdiff_t>(*found));
  }
  // With no card for this id, the whole list is cleared and loaded again through viewWillAppear.
  if (!found) {
    viewWillAppear(false);
    return;
  }
  ProgressHUD_Toast::showSuccess(valueFor(reply, "message"));
  reloadCards();
  // When the removed card was the last of several, the list is also loaded again. For example,
  // three cards with index 2 removed leave two, and 2 equals the new count.
  if (*found == classCount() && *found != 0) viewWillAppear(false);
}

void KpMyClassPage::clickAdd() {
  if (!isTeacher()) {
    // A pupil joins a class on a screen of its own; the in-page form is for teachers only.
    if (auto nav = navigationController()) nav->pushViewController(KpStudentAddClass::create(), true);
    return;
  }
  auto form = addClsView.lock();
  if (!form) return;
  // The teacher's mobile and name come from the stored login info and are locked, so only the
  // class name is typed, and it starts blank.
  const Value login = NSUserDefaults::standardUserDefaults().objectForKey("KploginInfo");
  form->teacherMobile->setText(stringValue(valueFor(login, "Mobile")));
  form->teacherName->setText(stringValue(valueFor(login, "UserName")));
  form->teacherMobile->setUserInteractionEnabled(false);
  form->teacherName->setUserInteractionEnabled(false);
  form->classNameField->setText("");
  // The cards dim to 0.7 while the form shows; hideForm sets them back to 1.0.
  if (auto cv = collectionView.lock()) cv->setAlpha(0.7);
  form->setHidden(false);
  view()->bringSubviewToFront(form);
  std::weak_ptr<KpMyClassPage> weak = self();
  // The block is set again on each show; its code goes to formAction.
  form->block = [weak](int code) {
    if (auto self = weak.lock()) self->formAction(code);
  };
}

void KpMyClassPage::formAction(int code) {
  auto form = addClsView.lock();
  auto cv = collectionView.lock();
  if (!form || !cv) return;
  // Any code other than 2000 closes the form without sending anything.
  if (code != 2000) return hideForm();
  Value fields{{"Name", form->classNameField->text()}, {"TeacherName", form->teacherName->text()}};
  const std::string mobile = form->teacherMobile->text();
  // The mobile must be exactly 11 UTF-16 units long; a 10-digit entry gets the alert, and nothing
  // is sent.
  if (utf16Length(mobile) != 11) {
    UIAlertView::initWithTitle("提示", "请输入正确的手机号", {}, "确定")->show();
    return;
  }
  fields["TeacherMobile"] = mobile;
  // One create at a time: a second press while the first is on its way sends nothing.
  if (requests_.onItsWay("create")) return;
  // The HUD goes up only when a create is actually sent; both callbacks of sendCreate take it
  // down.
  ProgressHUD::showHUDAddedTo(view(), true);
  sendCreate(fields);
}

void KpMyClassPage::sendCreate(const Value& fields) {
  auto ticket = requests_.start("create");
  // The new class's start week opens only over this tab as the teacher left it: leaving the tab
  // drops it (the card then leads to it).
  auto push = requests_.start("push");
  std::weak_ptr<KpMyClassPage> weak = self();
  KpNetwork::POSTWithURL(
      "/Teacher/CreateClass", fields,
      ticket.guard([weak, push](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        // The teacher list is reloaded and the form closed on any reply, refused or not.
        self->loadDataTeacher();
        self->hideForm();
        ProgressHUD::hideAllHUDsForView(self->view(), true);
        if (!KpReply::succeeded(reply)) {
          ProgressHUD_Toast::showError(valueFor(reply, "message"));
          return;
        }
        // data is read as the new class's id; an empty id counts as a failure even when the reply
        // succeeded.
        const std::string id = stringValue(valueFor(reply, "data"));
        if (id.empty()) {
          ProgressHUD_Toast::showError("创建班级失败");
          return;
        }
        // While the tab is still showing, the start week opens for the new id; otherwise only the
        // success toast appears.
        if (push.live()) return self->openStartWeek(id);
        ProgressHUD_Toast::showSuccess("班级创建成功");
      }),
      // No reply, after the client's resends: the create may or may not have been made. The form
      // stays as it was; pressed again, the same fields go under the same key, and the server
      // answers a create it made with that class, so no class is taken for another.
      ticket.guard([weak](const Value&, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        ProgressHUD::hideAllHUDsForView(self->view(), true);
        ProgressHUD_Toast::showError("创建班级请求失败");
      }));
}

void KpMyClassPage::hideForm() {
  if (auto form = addClsView.lock()) {
    // A field still editing would leave its keyboard up over the cards and the tab bar.
    form->endEditing(true);
    form->setHidden(true);
  }
  if (auto c = collectionView.lock()) c->setAlpha(1.0);
}

void KpMyClassPage::openStartWeek(const std::string& classId) {
  hideForm();
  auto week = KpStartWeek::create();
  week->clssId = classId;
  // The success toast is put on the start week's view, so it shows over the page being pushed.
  ProgressHUD_Toast::showSuccess("班级创建成功", week->view());
  if (auto nav = navigationController()) nav->pushViewController(week, true);
}

void KpMyClassPage::textFieldDidBeginEditing(UITextField&) {
  auto form = addClsView.lock();
  if (!form) return;
  auto v = view();
  const CGRect f = v->frame();
  // k is how far the OK button's y plus 70 reaches into the lower 216 points of the view. For
  // example, a 568-high view with the button at y 400 gives 400 + 70 − 352 = 118, so the view
  // moves up 118. A k below 1 leaves the view where it is.
  const int k = static_cast<int>(form->okBtn->frame().origin.y + 70 - (f.size.height - 216));
  UIView::beginAnimations("ResizeForKeyboard");
  if (k >= 1) v->setFrame(CGRectMake(f.origin.x, -k, f.size.width, f.size.height));
  UIView::commitAnimations();
}

void KpMyClassPage::textFieldDidEndEditing(UITextField&) {
  auto v = view();
  // Whichever field ends editing, the view goes back to y 0 over half a second.
  UIView::animateWithDuration(0.5, [v] {
    const CGRect f = v->frame();
    v->setFrame(CGRectMake(f.origin.x, 0, f.size.width, f.size.height));
  });
}

void KpMyClassPage::longPressGesture(const std::shared_ptr<UIGestureRecognizer>& gesture) {
  // Only the Began state acts, so one hold opens one sheet.
  if (!gesture || gesture->state() != UIGestureRecognizerState::Began) return;
  auto imageView = std::dynamic_pointer_cast<UIImageView>(gesture->view());
  auto sheet = UIAlertController::alertControllerWithTitle("", "", UIAlertControllerStyle::ActionSheet);
  // The image view is held weakly; if it is gone when the action runs, a null image is passed to
  // the save.
  std::weak_ptr<UIImageView> weakImage = imageView;
  sheet->addAction(UIAlertAction::actionWithTitle("保存二维码至手机", UIAlertActionStyle::Default,
                                                  [weakImage](const std::shared_ptr<UIAlertAction>&) {
                                                    auto image = weakImage.lock();
                                                    UIImageWriteToSavedPhotosAlbum(
                                                        image ? image->image() : nullptr,
                                                        [](const std::shared_ptr<UIImage>&, const std::string& error) {
                                                          // An empty error string from the save means it
                                                          // succeeded.
                                                          if (error.empty()) {
                                                            ProgressHUD_Toast::showSuccess("保存成功");
                                                          } else {
                                                            ProgressHUD_Toast::showError("保存失败");
                                                          }
                                                        });
                                                  }));
  sheet->addAction(UIAlertAction::actionWithTitle("取消", UIAlertActionStyle::Cancel));
  presentViewController(sheet, true);
}
