/*
 * Runs the class-task screen. loadView builds a collection view on a CoverFlowLayout, viewDidLoad
 * dresses the bar, and each viewWillAppear empties both task lists and then fetches the teacher's
 * or the pupil's list, as KpMyClassPage::isTeacher says. Replies fill teacherTasks or pupilTasks
 * under a "list" ticket from requests_. Every data-source and delegate method picks its list by
 * the same teacher() test, so the count, the cells and the selection always read one vector.
 * Selecting a card pushes the task's results for a teacher, or opens the task-item slot for a
 * pupil.
 */
#include "MyClass/KpTaskPage.h"

#include "MyClass/KpMaterialsSelection.h"
#include "MyClass/KpMyClassPage.h"
#include "MyClass/KpTaskCell.h"
#include "MyClass/Kp_TaskInfo.h"
#include "Lib/audio/KpScreenSound.h"
#include "classify/ProgressHUD_Toast.h"
#include "coverflow/CoverFlowLayout.h"
#include "foundation/NSBundle.h"
#include "media/AudioServices.h"
#include "net/WebImage.h"
#include "network/KpNetwork.h"
#include "support/KpScreenOpener.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UICollectionView.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"
#include "network/KpReply.h"

// Asked afresh on every call. Each choice between the two lists in this page goes through it.
bool KpTaskPage::teacher() const { return KpMyClassPage::isTeacher(); }

// The collection view starts 64 points down, under the bar. collectionView and flowLayout are
// weak, so the page's own hold on them ends with the view.
void KpTaskPage::loadView() {
  const CGSize s = UIScreen::mainScreen().bounds().size;
  auto v = UIView::create(CGRectMake(0, 0, s.width, s.height));
  v->setBackgroundColor(UIColor::whiteColor());
  auto layout = CoverFlowLayout::create();
  auto cv = UICollectionView::create(CGRectMake(0, 64, s.width, s.height - 64), layout);
  v->addSubview(cv);
  setView(v);
  collectionView = cv;
  flowLayout = layout;
  // The page serves as both data source and delegate of its own collection view. The casts pick
  // the matching base of the shared self.
  auto self = this->self();
  cv->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(self));
  cv->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(self));
}

void KpTaskPage::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto self = this->self();
  auto cv = collectionView.lock();
  cv->setBackgroundColor(UIColor::clearColor());
  cv->setBackgroundView(nullptr);
  // cellForItem dequeues by id "KpTaskCell", so this registration has to come before the first
  // reload in viewWillAppear.
  cv->registerNib(UINib::nibWithName("KpTaskCell"), "KpTaskCell");
  // The background lies under the cards.
  auto background = UIImageView::create(view()->bounds());
  background->setImage(UIImage::imageNamed("jiaocaiBack"));
  view()->insertSubview(background, 0);
  if (auto nav = navigationController()) {
    auto bar = nav->navigationBar();
    bar->setBackgroundImage(UIImage::imageNamed("newt2"), UIBarMetrics::Default);
    bar->titleTextAttributes.foregroundColor = UIColor::whiteColor();
  }
  setTitle("班级任务");
  // The "+" button, which opens textbook selection, is added only when isHidden is not "123". The
  // back button below is always added.
  if (isHidden != "123") {
    auto add = UIButton::buttonWithType(UIButtonType::Custom);
    add->setFrame(CGRectMake(0, 0, 30, 30));
    add->setBackgroundImage(UIImage::imageNamed("addBtn.png"), UIControlStateNormal);
    add->accessibilityLabel = "addBtn";
    add->addTarget(self, &KpTaskPage::nextPage, UIControlEventTouchUpInside);
    navigationItem()->rightBarButtonItem = UIBarButtonItem::initWithCustomView(add);
  }
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 30, 30));
  back->setBackgroundImage(UIImage::imageNamed("14.png"), UIControlStateNormal);
  back->addTarget(self, &KpTaskPage::doBack, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);
}

void KpTaskPage::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  // Both lists are emptied and the view reloaded before the request goes out, so cards from the
  // last visit don't stay on screen while the new list loads.
  teacherTasks.clear();
  pupilTasks.clear();
  if (auto cv = collectionView.lock()) cv->reloadData();
  if (teacher()) {
    loadDataTeacher();
  } else {
    loadDataStudent();
  }
  // Storing the returned player keeps it held past this call.
  player = KpScreenSound::play("ui_click_in");
}

void KpTaskPage::viewWillLayoutSubviews() {
  UIViewController::viewWillLayoutSubviews();
  // Invalidating before each layout pass makes the cover-flow layout recompute its attributes for
  // the current bounds.
  if (auto layout = flowLayout.lock()) layout->invalidateLayout();
}

void KpTaskPage::viewDidLayoutSubviews() {
  UIViewController::viewDidLayoutSubviews();
  // The flag is cleared at the end, so the next genuine layout pass sets the size and reloads
  // again.
  if (laying_) return;
  laying_ = true;
  auto layout = flowLayout.lock();
  auto cv = collectionView.lock();
  if (layout && cv) {
    // Every card is 210 by 181. The size is set before layoutIfNeeded so this same pass uses it.
    layout->itemSize = CGSizeMake(210, 181);
    cv->layoutIfNeeded();
    cv->reloadData();
  }
  laying_ = false;
}

void KpTaskPage::loadDataTeacher() {
  // The teacher's request sends clsId as "ClassId", and the query is kept in dict.
  dict = Value{{"ClassId", clsId}};
  // Both callbacks hold the page weakly, so a reply that arrives after the page is gone does
  // nothing.
  std::weak_ptr<KpTaskPage> weak = self();
  auto ticket = requests_.start("list");
  KpNetwork::GETWithURL(
      "/Teacher/ClassTaskList", dict, ticket.guard([weak](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        // A refused reply drops both lists and shows a toast. A successful reply whose data is not
        // an array leaves the lists as they were.
        if (!KpReply::succeeded(reply)) return self->dropTasks("该班级还未添加任务");
        const Value& data = valueFor(reply, "data");
        if (!data.is_array()) return;
        self->teacherTasks.clear();
        // The view reloads after each append, so n tasks give n reloads. An empty array clears the
        // list without reloading here; viewWillAppear has already shown it empty.
        for (const auto& t : data) {
          self->teacherTasks.push_back(KpClassTask::initWithDictionary(t));
          if (auto cv = self->collectionView.lock()) cv->reloadData();
        }
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        // A failed request drops both lists, the same way a refusal does.
        if (auto self = weak.lock()) self->dropTasks("网络连接失败，请稍后重试");
      }));
}

// Clears both lists whatever the role, so the item count falls to zero and no stale card stays.
void KpTaskPage::dropTasks(const std::string& message) {
  ProgressHUD_Toast::showError(message);
  teacherTasks.clear();
  pupilTasks.clear();
  if (auto cv = collectionView.lock()) cv->reloadData();
}

void KpTaskPage::loadDataStudent() {
  // The pupil's request sends classId, not clsId, as "ClassId".
  dict = Value{{"ClassId", classId}};
  std::weak_ptr<KpTaskPage> weak = self();
  auto ticket = requests_.start("list");
  KpNetwork::GETWithURL(
      "/Student/GetClassTask", dict, ticket.guard([weak](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        // A pupil's refusal shows the reply's own "message", turned into text by stringValue.
        if (!KpReply::succeeded(reply)) return self->dropTasks(stringValue(valueFor(reply, "message")));
        const Value& data = valueFor(reply, "data");
        self->pupilTasks.clear();
        // Unlike the teacher path, a successful reply always clears and reloads, and data that is
        // not an array gives an empty list.
        if (data.is_array()) {
          for (const auto& t : data) self->pupilTasks.push_back(KpZStudentTask::initWithDictionary(t));
        }
        if (auto cv = self->collectionView.lock()) cv->reloadData();
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        if (auto self = weak.lock()) self->dropTasks("网络连接失败，请稍后重试");
      }));
}

long KpTaskPage::collectionView_numberOfItemsInSection(const std::shared_ptr<UICollectionView>&, long) {
  return static_cast<long>(teacher() ? teacherTasks.size() : pupilTasks.size());
}

std::shared_ptr<UICollectionViewCell> KpTaskPage::collectionView_cellForItemAtIndexPath(const std::shared_ptr<UICollectionView>& cv,
                                                                                        const NSIndexPath& ip) {
  // If the dequeued cell is not a KpTaskCell, the cast yields null and that null is returned as
  // is.
  auto cell = std::dynamic_pointer_cast<KpTaskCell>(cv->dequeueReusableCellWithReuseIdentifier("KpTaskCell", ip));
  if (!cell) return cell;
  const auto i = static_cast<std::size_t>(ip.item());
  if (teacher()) {
    // An index past the list's end, as after dropTasks has emptied it, gets the dequeued cell back
    // unfilled.
    if (i >= teacherTasks.size()) return cell;
    cell->setTitle(stringValue(teacherTasks[i].TaskTitle));
    cell->dateTimeLbl->setText(stringValue(teacherTasks[i].Dateatime));
    // Only teacher cards set taskImgView. It loads from TaskImg, with "give_task_01" as the
    // placeholder.
    WebImage::setImageWithURL(cell->taskImgView, stringValue(teacherTasks[i].TaskImg), UIImage::imageNamed("give_task_01"));
  } else {
    if (i >= pupilTasks.size()) return cell;
    cell->setTitle(stringValue(pupilTasks[i].Title));
    cell->dateTimeLbl->setText(stringValue(pupilTasks[i].Dateatime));
  }
  return cell;
}

void KpTaskPage::collectionView_didSelectItemAtIndexPath(const std::shared_ptr<UICollectionView>&, const NSIndexPath& ip) {
  const auto i = static_cast<std::size_t>(ip.item());
  if (teacher()) {
    if (i >= teacherTasks.size()) return;
    // For a teacher, pushes Kp_TaskInfo with the task's ClassTaskId as text and the class's clsId.
    auto info = Kp_TaskInfo::create();
    info->taskId = stringValue(teacherTasks[i].ClassTaskId);
    info->clasId = clsId;
    if (auto nav = navigationController()) nav->pushViewController(info, true);
    return;
  }
  if (i >= pupilTasks.size()) return;
  // For a pupil, opens slot "KpTaskItemController" with the task's TeachingTaskId and
  // ClassTextBookIdOrMyTextBookId as text, plus fixed "bType" and "isNull" values.
  KpScreenOpener::pushSlot(*this, "KpTaskItemController",
                           Value{{"teachingTaskId", stringValue(pupilTasks[i].TeachingTaskId)},
                                 {"bType", "1"},
                                 {"isNull", "12"},
                                 {"ClassTextBookIdOrMyTextBookId", stringValue(pupilTasks[i].ClassTextBookIdOrMyTextBookId)}});
}

void KpTaskPage::scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>&) {
  // Plays ui_page.wav each time a scroll comes to rest. It stays silent if the resource is
  // missing, and it plays only when creating the sound returns 0.
  auto path = NSBundle::mainBundle().pathForResource("ui_page", "wav");
  if (!path) return;
  SystemSoundID sound = 0;
  if (AudioServicesCreateSystemSoundID(*path, &sound) == 0) AudioServicesPlaySystemSound(sound);
}

void KpTaskPage::nextPage() {
  // Target of the "+" button: pushes KpMaterialsSelection with this class's clsId and challenge
  // set to 1.
  auto books = KpMaterialsSelection::create();
  books->classId = clsId;
  books->challenge = 1;
  if (auto nav = navigationController()) nav->pushViewController(books, true);
}

void KpTaskPage::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

std::shared_ptr<UIImage> KpTaskPage::scaleToSize(const std::shared_ptr<UIImage>& image, CGSize size) {
  // Gives null for a null image, and otherwise the image resized to size.
  return image ? image->resizedTo(size) : nullptr;
}
