// The personal centre and the screens it opens, through the driver against the demo server:
// music switch, avatar upload, cache clearing, the about page, account information, referral
// and feedback.
#include <set>

#include "AccountsFixture.h"
#include "accounts/DetailUserInfoViewController.h"
#include "accounts/KpAccountEdits.h"
#include "accounts/Kp_PersonController.h"
#include "accounts/Kp_SuggetViewController.h"
#include "accounts/Kp_UIWebViewController.h"
#include "accounts/RecommendController.h"
#include "app/Kp_SliderView.h"
#include "capture/AVCaptureDevice.h"
#include "capture/UIImagePickerController.h"
#include "classify/KpUtil.h"
#include "foundation/Clock.h"
#include "network/Kp_SeversRequset.h"
#include "support/DroppingProxy.h"
#include "support/KpScreenSlots.h"
#include "support/KpUserRecord.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "uikit/PHPhotoLibrary.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UISwitch.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"

namespace {

class PersonCentreTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    logInAndOpen("Kp_PersonController");
    person = topAs<Kp_PersonController>();
    ASSERT_TRUE(person);
  }
  void TearDown() override {
    person.reset();
    AccountsTest::TearDown();
  }
  std::shared_ptr<UISwitch> musicSwitch() {
    return std::dynamic_pointer_cast<UISwitch>(driver.find(UILocator::className("UISwitch")));
  }
  std::string picturePath() {
    const std::string path = dataDir->file("photo.png");
    auto image = UIImage::imageWithColor(UIColor::blueColor(), CGSizeMake(640, 480));
    NSFileManager::defaultManager().createFileAtPath(path, image->pngData());
    return path;
  }
  std::shared_ptr<UIImagePickerController> picker() {
    // Presented from the top of the screen's containers, as on the phone.
    auto nav = person->navigationController();
    return std::dynamic_pointer_cast<UIImagePickerController>(nav ? nav->presentedViewController() : nullptr);
  }
  void openRow(const std::string& text) {
    ASSERT_TRUE(driver.tap(UILocator::text(text)));
    NSRunLoop::main().runUntilIdle();
  }
  // The account information, opened from its row.
  std::shared_ptr<DetailUserInfoViewController> openAccountInformation() {
    openRow("账号信息完善");
    return topAs<DetailUserInfoViewController>();
  }
  // Opens the edit panel from the row, types the new value in place of the shown one and commits.
  void change(const std::shared_ptr<DetailUserInfoViewController>& info, const std::string& row,
              const std::string& value) {
    ASSERT_NO_FATAL_FAILURE(openRow(row));
    ASSERT_TRUE(driver.tap(info->input));
    driver.clearText();
    ASSERT_TRUE(driver.type(value));
    ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  }

  // The nickname where it shows: the stored user record, the account information, the personal
  // centre and the side menu.
  std::vector<std::string> shownNames(const std::shared_ptr<DetailUserInfoViewController>& info) {
    auto menu = Kp_SliderView::current();
    return {stringValue(defaults("KpuserInfo")["NickName"]), info->username->text(), person->nameLable->text(),
            menu ? menu->leftLable->text() : "<no menu>"};
  }

  std::shared_ptr<Kp_PersonController> person;
};

TEST_F(PersonCentreTest, MusicSwitchWritesTheSettingAndTellsOnce) {
  auto posts = countPosts("modifyaudioplay");
  auto sw = musicSwitch();
  ASSERT_TRUE(sw);
  EXPECT_FALSE(sw->isOn());  // "0" at start
  ASSERT_TRUE(driver.tap(sw));
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(defaults("switchs"), "1");
  EXPECT_EQ(*posts, 1);
  // The row is rebuilt from the stored value.
  ASSERT_TRUE(musicSwitch());
  EXPECT_TRUE(musicSwitch()->isOn());
  ASSERT_TRUE(driver.tap(musicSwitch()));
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(defaults("switchs"), "0");
  EXPECT_EQ(*posts, 2);
  EXPECT_FALSE(musicSwitch()->isOn());
}

TEST_F(PersonCentreTest, AvatarUploadChangesOnlyTheAvatar) {
  auto posts = countPosts("AvatarChanged");
  const Value before = defaults("KpuserInfo");
  ASSERT_TRUE(driver.tap(UILocator::label("头像")));
  ASSERT_TRUE(driver.pressAlertButton("相册"));
  NSRunLoop::main().runUntilIdle();
  ASSERT_TRUE(picker());
  EXPECT_EQ(picker()->sourceType, UIImagePickerControllerSourceType::PhotoLibrary);
  EXPECT_TRUE(picker()->allowsEditing);
  ASSERT_TRUE(picker()->pickImageAtPath(picturePath()));
  ASSERT_TRUE(runUntil([&] { return defaults("KpuserInfo")["Avatar"] != before["Avatar"]; }, 20));
  NSRunLoop::main().runUntilIdle();

  Value after = defaults("KpuserInfo");
  const std::string avatar = stringValue(after["Avatar"]);
  after["Avatar"] = before["Avatar"];
  EXPECT_EQ(after, before);
  EXPECT_EQ(*posts, 1);
  EXPECT_TRUE(waitForToast("修改头像成功"));
  EXPECT_FALSE(picker());

  // The picture went out as a 200 x 200 JPEG and the server serves it back.
  auto res = serverGet(avatar.substr(server->baseUrl().size()));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
  auto served = UIImage::imageWithData(res->body);
  ASSERT_TRUE(served);
  EXPECT_EQ(served->size().width, 200);
  EXPECT_EQ(served->size().height, 200);
}

TEST_F(PersonCentreTest, AvatarIsPickedByHandWithTheKeyboardOnTheSmallestScreen) {
  TearDown();
  UIScreen::mainScreen().setSize(CGSizeMake(320, 480));
  SetUp();
  auto posts = countPosts("AvatarChanged");
  const Value before = defaults("KpuserInfo");
  auto openLibrary = [&] {
    ASSERT_TRUE(driver.tap(UILocator::label("头像")));
    ASSERT_TRUE(driver.pressAlertButton("相册"));
    advance(1);
    ASSERT_TRUE(picker());
  };
  const auto pathField = UILocator::placeholder("图片文件路径");

  // Both buttons can be tapped while the keyboard is up.
  openLibrary();
  ASSERT_TRUE(driver.fill(pathField, picturePath()));
  advance(0.5);
  ASSERT_TRUE(UIKeyboard::shared()->isVisible());
  ASSERT_TRUE(driver.tap(UILocator::text("取消")));
  advance(1);
  EXPECT_FALSE(picker());

  openLibrary();
  ASSERT_TRUE(driver.fill(pathField, dataDir->file("no-such-picture.png")));
  advance(0.5);
  ASSERT_TRUE(driver.tap(UILocator::text("使用照片")));
  EXPECT_TRUE(driver.hasText("无法读取这个文件中的图片"));
  ASSERT_TRUE(picker());

  // Return puts the keyboard away; "使用照片" sends the picture.
  ASSERT_TRUE(driver.fill(pathField, picturePath()));
  EXPECT_FALSE(driver.hasText("无法读取这个文件中的图片"));
  ASSERT_TRUE(driver.pressReturn());
  advance(0.5);
  EXPECT_FALSE(UIKeyboard::shared()->isVisible());
  ASSERT_TRUE(driver.tap(UILocator::text("使用照片")));
  ASSERT_TRUE(runUntil([&] { return defaults("KpuserInfo")["Avatar"] != before["Avatar"]; }, 20));
  EXPECT_TRUE(waitForToast("修改头像成功"));
  EXPECT_EQ(*posts, 1);
  EXPECT_FALSE(picker());
  EXPECT_EQ(sentTo("/User/UpdateAvatar").size(), 1u);
}

TEST_F(PersonCentreTest, AnAvatarAcceptedAfterTheScreenHasGoneIsStillStored) {
  auto posts = countPosts("AvatarChanged");
  const Value before = defaults("KpuserInfo");
  person->upLoadUserLogoWithImage(UIImage::imageWithColor(UIColor::blueColor(), CGSizeMake(200, 200)));
  std::weak_ptr<Kp_PersonController> gone = person;
  person->navigationController()->popViewControllerAnimated(false);
  person.reset();
  ASSERT_TRUE(gone.expired());

  ASSERT_TRUE(runUntil([&] { return defaults("KpuserInfo")["Avatar"] != before["Avatar"]; }, 20));
  NSRunLoop::main().runUntilIdle();
  EXPECT_FALSE(stringValue(defaults("KpuserInfo")["Avatar"]).empty());
  EXPECT_EQ(*posts, 1);
}

TEST_F(PersonCentreTest, CancelSendsNothingAndAMissingCameraIsSaidSo) {
  ASSERT_TRUE(driver.tap(UILocator::label("头像")));
  ASSERT_TRUE(driver.pressAlertButton("相册"));
  NSRunLoop::main().runUntilIdle();
  ASSERT_TRUE(picker());
  picker()->cancel();
  NSRunLoop::main().runUntilIdle();
  EXPECT_FALSE(picker());

  AVCaptureDevice::setCameraPresent(false);
  ASSERT_TRUE(driver.tap(UILocator::label("头像")));
  ASSERT_TRUE(driver.pressAlertButton("拍照"));
  NSRunLoop::main().runUntilIdle();
  EXPECT_FALSE(picker());
  bool said = false;
  for (const auto& t : driver.alertTexts()) said = said || t == "没有摄像头或摄像头不可用";
  EXPECT_TRUE(said);
  ASSERT_TRUE(driver.pressAlertButton("确定"));

  PHPhotoLibrary::setAuthorizationStatus(PHAuthorizationStatus::Denied);
  ASSERT_TRUE(driver.tap(UILocator::label("头像")));
  ASSERT_TRUE(driver.pressAlertButton("相册"));
  NSRunLoop::main().runUntilIdle();
  EXPECT_FALSE(picker());
  said = false;
  for (const auto& t : driver.alertTexts()) said = said || t == "您已禁止摄像头权限，请在设置->隐私->照片 中打开权限";
  EXPECT_TRUE(said);
  EXPECT_TRUE(sentTo("/User/UpdateAvatar").empty());
}

TEST_F(PersonCentreTest, ClearCacheAndTheAboutPage) {
  openRow("清除缓存");
  EXPECT_TRUE(waitForToast("清除完成"));
  openRow("清除缓存");
  EXPECT_TRUE(waitForToast("清除完成"));

  openRow("关于我们");
  auto web = topAs<Kp_UIWebViewController>();
  ASSERT_TRUE(web);
  EXPECT_EQ(web->url, server->baseUrl() + "/CMS/About");
  EXPECT_EQ(web->title(), "关于我们");
}

TEST_F(PersonCentreTest, EditionRowAndEnergy) {
  EXPECT_TRUE(driver.hasText(Kp_PersonController::editionText()));
  EXPECT_EQ(Kp_PersonController::editionText().rfind("小学:", 0), 0u);
  EXPECT_TRUE(driver.hasText("能量块：5"));
}

TEST_F(PersonCentreTest, NicknameChangeTellsTheMenuAndTheCentre) {
  auto changed = countPosts("NicknameChanged");
  auto changeds = countPosts("NicknameChangeds");
  auto info = openAccountInformation();
  ASSERT_TRUE(info);
  EXPECT_TRUE(driver.hasText("学生"));

  // The unchanged value sends nothing and closes the panel.
  openRow("用户昵称");
  ASSERT_FALSE(info->inputView->isHidden());
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  NSRunLoop::main().runUntilIdle();
  EXPECT_TRUE(info->inputView->isHidden());
  EXPECT_TRUE(sentTo("/User/Update").empty());

  ASSERT_NO_FATAL_FAILURE(change(info, "用户昵称", "明明"));
  ASSERT_TRUE(runUntil([&] { return defaults("KpuserInfo")["NickName"] == "明明"; }, 15));
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(*changed, 1);
  EXPECT_EQ(*changeds, 1);
  EXPECT_EQ(info->username->text(), "明明");
  EXPECT_EQ(person->nameLable->text(), "明明");
  EXPECT_TRUE(waitForToast("修改昵称成功"));
  // Only the nickname changed in the stored record.
  EXPECT_EQ(defaults("KpuserInfo")["Mobile"], "13800000001");
}

TEST_F(PersonCentreTest, ARefusedChangeSaysWhyAndAShortMobileKeepsThePanel) {
  auto info = openAccountInformation();
  ASSERT_TRUE(info);
  ASSERT_NO_FATAL_FAILURE(change(info, "用户昵称", "   "));
  EXPECT_TRUE(waitForToast("昵称不能为空"));
  EXPECT_EQ(defaults("KpuserInfo")["NickName"], "小明");

  ASSERT_NO_FATAL_FAILURE(change(info, "手机号", "1380000000"));
  EXPECT_TRUE(waitForToast("请输入正确的手机号"));
  EXPECT_FALSE(info->inputView->isHidden());
  EXPECT_EQ(sentTo("/User/Update").size(), 1u);
}

// After a refused change the panel opens again on the nickname the server holds, and what is
// typed then goes after that, not after the refused text; an accepted one with blanks at its
// ends is stored and shown as the server keeps it, trimmed.
TEST_F(PersonCentreTest, TheNicknamePanelReopensOnTheStoredNickname) {
  struct Row {
    std::string typed, toast, held;
  };
  const Row rows[] = {
      {"   ", "昵称不能为空", "小明"},
      {"小\u202E明", "内容含有无法识别的字符或控制字符，请修改后重试", "小明"},
      {"一二三四五六七八九十一二三四五六七八九十一", "昵称不能超过20个字", "小明"},
      {"  明明 ", "修改昵称成功", "明明"},
  };
  auto info = openAccountInformation();
  ASSERT_TRUE(info);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    ASSERT_NO_FATAL_FAILURE(change(info, "用户昵称", row.typed));
    EXPECT_TRUE(waitForToast(row.toast));
    advance(1);
    EXPECT_EQ(defaults("KpuserInfo")["NickName"], row.held);
    EXPECT_EQ(info->username->text(), row.held);
    openRow("用户昵称");
    ASSERT_FALSE(info->inputView->isHidden());
    EXPECT_EQ(info->input->text(), row.held);
    ASSERT_TRUE(driver.type("明"));
    EXPECT_EQ(info->input->text(), row.held + "明");
    ASSERT_TRUE(driver.tap(UILocator::text("取消")));
    advance(0.5);
  }
  shot("nickname-reopened");
}

// A change whose reply was lost ends where the server left it: not made when the request never
// reached the server, made (on this screen, in the centre and in the menu) when it did.
TEST_F(PersonCentreTest, ANicknameChangeWhoseReplyWasLostShowsWhatTheServerHolds) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  auto info = openAccountInformation();
  ASSERT_TRUE(info);

  proxy.refuse("/User/Update");
  ASSERT_NO_FATAL_FAILURE(change(info, "用户昵称", "明明"));
  EXPECT_TRUE(waitForToast("修改失败"));
  EXPECT_EQ(shownNames(info), std::vector<std::string>(4, "小明"));

  proxy.dropOnce("/User/Update");
  ASSERT_NO_FATAL_FAILURE(change(info, "用户昵称", "明明"));
  EXPECT_TRUE(waitForToast("修改昵称成功"));
  EXPECT_EQ(shownNames(info), std::vector<std::string>(4, "明明"));
  EXPECT_EQ(defaults("KpuserInfo")["Mobile"], "13800000001");
  EXPECT_EQ(proxy.answered("/User/Update"), 2u);
}

// The same pupil on a second device, straight over the web API.
class SecondDevice {
 public:
  explicit SecondDevice(int port) : client_("127.0.0.1", port) {
    const std::string ts = std::to_string(static_cast<long long>(RealClock().now()));
    httplib::Params params;
    const Value fields = Kp_SeversRequset::accessTokenFields(std::stoll(ts), 9876);
    for (const auto& [key, value] : fields.items()) params.emplace(key, stringValue(value));
    auto res = client_.Get("/api/Token/Access_Token", params, httplib::Headers{});
    if (res) token_ = stringValue(valueFor(valueFor(parseJSON(res->body).value_or(Value()), "data"), "access_token"));
    loggedIn_ = boolValue(valueFor(post("/Account/Login", {{"Mobile", "13800000001"},
                                                           {"UserName", "xiaoming"},
                                                           {"Password", KpUtil::encryptPassWord("123456")},
                                                           {"UserType", "Student-"}}),
                                   "success"));
  }
  bool loggedIn() const { return loggedIn_; }
  Value post(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields) {
    httplib::MultipartFormDataItems items;
    for (const auto& [name, value] : fields) items.push_back({name, value, "", ""});
    auto res = client_.Post("/api" + path, httplib::Headers{{"access_token", token_}}, items);
    return res ? parseJSON(res->body).value_or(Value()) : Value();
  }
  // The record as the server holds it (an update without fields changes nothing).
  Value held() {
    const Value reply = post("/User/Update", {{"sn", "second-device"}});
    EXPECT_TRUE(boolValue(valueFor(reply, "success"))) << reply.dump();
    return valueFor(reply, "data");
  }

 private:
  httplib::Client client_;
  std::string token_;
  bool loggedIn_ = false;
};

// Two nickname edits, the first one's reply slow: the second goes after the first has had its
// reply, so the last edit is what the server keeps and every screen and the stored record show;
// and each carries only the nickname.
TEST_F(PersonCentreTest, TwoNicknameEditsEndOnTheLastOneEverywhere) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  auto info = openAccountInformation();
  ASSERT_TRUE(info);
  proxy.hold("/User/Update");
  ASSERT_NO_FATAL_FAILURE(change(info, "用户昵称", "小明B"));
  ASSERT_TRUE(runUntil([&] { return proxy.holding("/User/Update") == 1; }));
  proxy.forward("/User/Update");
  advance(1);
  ASSERT_NO_FATAL_FAILURE(change(info, "用户昵称", "小明C"));
  NSRunLoop::main().runUntil([] { return false; }, 0.5);
  EXPECT_EQ(proxy.answered("/User/Update"), 1u) << "the second edit waits for the first one's reply";
  ASSERT_TRUE(proxy.release("/User/Update"));
  ASSERT_TRUE(runUntil([&] { return proxy.answered("/User/Update") == 2u && KpAccountEdits::pending() == 0; }));
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(shownNames(info), std::vector<std::string>(4, "小明C"));
  SecondDevice other(server->port());
  ASSERT_TRUE(other.loggedIn());
  EXPECT_EQ(other.held()["NickName"], "小明C");
  const auto sent = sentTo("/User/Update");
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& request : sent) EXPECT_EQ(multipartField(request.body, "Mobile"), "");
}

// A slow nickname edit, then a mobile edit: the mobile edit carries the mobile alone (never the
// nickname as it was before), naming the version the nickname edit's reply gave; the server ends
// with both.
TEST_F(PersonCentreTest, AnEditSendsOnlyWhatChangedAndTheVersionItEdited) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  auto info = openAccountInformation();
  ASSERT_TRUE(info);
  const std::string loggedInTag = KpUserRecord::tag();
  EXPECT_FALSE(loggedInTag.empty()) << "the log-in reply's record carries its ETag";
  proxy.hold("/User/Update");
  ASSERT_NO_FATAL_FAILURE(change(info, "用户昵称", "小明F"));
  ASSERT_TRUE(runUntil([&] { return proxy.holding("/User/Update") == 1; }));
  proxy.forward("/User/Update");
  ASSERT_NO_FATAL_FAILURE(change(info, "手机号", "13800000055"));
  NSRunLoop::main().runUntil([] { return false; }, 0.3);
  ASSERT_TRUE(proxy.release("/User/Update"));
  ASSERT_TRUE(runUntil([&] { return proxy.answered("/User/Update") == 2u && KpAccountEdits::pending() == 0; }));
  NSRunLoop::main().runUntilIdle();

  const auto sent = sentTo("/User/Update");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(multipartField(sent[0].body, "NickName"), "小明F");
  EXPECT_EQ(multipartField(sent[0].body, "Mobile"), "");
  EXPECT_EQ(multipartField(sent[1].body, "Mobile"), "13800000055");
  EXPECT_EQ(multipartField(sent[1].body, "NickName"), "");
  const auto tags = proxy.headerSent("/User/Update", "If-Match");
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0], loggedInTag);
  EXPECT_NE(tags[1], tags[0]) << "the second edit names the version the first one made";

  SecondDevice other(server->port());
  ASSERT_TRUE(other.loggedIn());
  const Value held = other.held();
  EXPECT_EQ(held["NickName"], "小明F");
  EXPECT_EQ(held["Mobile"], "13800000055");
  EXPECT_EQ(defaults("KpuserInfo")["NickName"], "小明F");
  EXPECT_EQ(defaults("KpuserInfo")["Mobile"], "13800000055");
  EXPECT_EQ(info->username->text(), "小明F");
}

// Device B changes the mobile while A shows the account since before; A's nickname edit names the
// old version: it is refused, A shows the record the server holds (B's mobile) and says so, and
// B's change stands.
TEST_F(PersonCentreTest, AnEditOfARecordChangedOnAnotherDeviceIsRefusedAndShowsIt) {
  auto info = openAccountInformation();
  ASSERT_TRUE(info);
  SecondDevice other(server->port());
  ASSERT_TRUE(other.loggedIn());
  ASSERT_TRUE(boolValue(other.post("/User/Update", {{"Mobile", "13800000066"}})["success"]));

  ASSERT_NO_FATAL_FAILURE(change(info, "用户昵称", "小明A"));
  EXPECT_TRUE(waitForToast(KpAccountEdits::kChangedElsewhere));
  NSRunLoop::main().runUntilIdle();
  const Value held = other.held();
  EXPECT_EQ(held["Mobile"], "13800000066");
  EXPECT_EQ(held["NickName"], "小明");
  EXPECT_EQ(defaults("KpuserInfo")["Mobile"], "13800000066");
  EXPECT_EQ(defaults("KpuserInfo")["NickName"], "小明");
  EXPECT_EQ(info->username->text(), "小明");
  EXPECT_TRUE(driver.hasText("13800000066"));
  // Shown the current record, the same edit again goes through.
  ASSERT_NO_FATAL_FAILURE(change(info, "用户昵称", "小明A"));
  EXPECT_TRUE(waitForToast("修改昵称成功"));
  EXPECT_EQ(other.held()["NickName"], "小明A");
  EXPECT_EQ(other.held()["Mobile"], "13800000066");
}

// A nickname edit whose reply is slow, then an edit back to the nickname shown before: the second
// is sent (it undoes the first, which the screen's record does not show yet) and both the server
// and every screen end on it.
TEST_F(PersonCentreTest, AnEditUndoneWhileOnItsWayEndsUndone) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  auto info = openAccountInformation();
  ASSERT_TRUE(info);
  proxy.hold("/User/Update");
  ASSERT_NO_FATAL_FAILURE(change(info, "用户昵称", "大明"));
  ASSERT_TRUE(runUntil([&] { return proxy.holding("/User/Update") == 1; }));
  proxy.forward("/User/Update");
  advance(1);
  ASSERT_NO_FATAL_FAILURE(change(info, "用户昵称", "小明"));
  EXPECT_EQ(KpAccountEdits::pending(), 2);
  ASSERT_TRUE(proxy.release("/User/Update"));
  ASSERT_TRUE(runUntil([&] { return proxy.answered("/User/Update") == 2u && KpAccountEdits::pending() == 0; }));
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(shownNames(info), std::vector<std::string>(4, "小明"));
  SecondDevice other(server->port());
  ASSERT_TRUE(other.loggedIn());
  EXPECT_EQ(other.held()["NickName"], "小明");
}

// Edits whose replies never come (the server acted, a gateway answered 502 at every attempt): the
// record is read back. A nickname the server stored trimmed counts as made. A read-back never gets
// the answer of an earlier read-back that lost its own reply: after a refused edit whose read-back
// was lost too, the next edit's read-back shows that edit made.
TEST_F(PersonCentreTest, AReadBackAfterALostReplyShowsTheRecordAsTheServerHoldsItNow) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  auto info = openAccountInformation();
  ASSERT_TRUE(info);
  struct Step {
    const char* typed;
    int gatewayAnswers;  // 4: the edit's attempts; 8: its read-back's too
    const char* toast;
    const char* shown;
  };
  const Step steps[] = {
      {"  明明 ", 4, "修改昵称成功", "明明"},
      // Refused by the server (more than 20 characters): the record stays as it was.
      {"一二三四五六七八九十一二三四五六七八九十一", 8, "修改失败", "明明"},
      {"小明X", 4, "修改昵称成功", "小明X"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.typed);
    proxy.gateway("/User/Update", 502, step.gatewayAnswers);
    ASSERT_NO_FATAL_FAILURE(change(info, "用户昵称", step.typed));
    EXPECT_TRUE(waitForToast(step.toast, 30));
    ASSERT_TRUE(runUntil([] { return KpAccountEdits::pending() == 0; }, 30));
    NSRunLoop::main().runUntilIdle();
    EXPECT_EQ(shownNames(info), std::vector<std::string>(4, step.shown));
  }
  SecondDevice other(server->port());
  ASSERT_TRUE(other.loggedIn());
  EXPECT_EQ(other.held()["NickName"], "小明X");
}

// xiaoming's nickname edit slow, then 退出登录 and xiaogang logs in before its reply lands: nothing
// of xiaoming's reaches xiaogang's record or its version tag, and xiaogang's own edit goes through.
TEST_F(PersonCentreTest, NothingOfALoggedOutUsersEditLandsInTheNextUsersRecord) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  auto info = openAccountInformation();
  ASSERT_TRUE(info);
  proxy.hold("/User/Update");
  ASSERT_NO_FATAL_FAILURE(change(info, "用户昵称", "乙一"));
  ASSERT_TRUE(runUntil([&] { return proxy.holding("/User/Update") == 1; }));
  proxy.forward("/User/Update");

  info.reset();
  person.reset();
  rootNav()->popToRootViewControllerAnimated(false);
  NSRunLoop::main().runUntilIdle();
  NSNotificationCenter::defaultCenter().postNotificationName("slideaction");
  advance(0.3);
  ASSERT_TRUE(driver.tap(UILocator::text("退出登录")));
  advance(0.5);
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  advance(0.5);
  ASSERT_NO_FATAL_FAILURE(logInAs("学生", "13800000003", "xiaogang"));
  advance(1);
  const Value record = defaults("KpuserInfo");
  ASSERT_EQ(record["NickName"], "小刚");
  const std::string tag = KpUserRecord::tag();
  EXPECT_EQ(KpAccountEdits::pending(), 0);

  ASSERT_TRUE(proxy.release("/User/Update"));
  NSRunLoop::main().runUntil([] { return false; }, 1.5);
  EXPECT_EQ(defaults("KpuserInfo"), record);
  EXPECT_EQ(KpUserRecord::tag(), tag);
  EXPECT_FALSE(toastShows("修改昵称成功"));

  auto centre = KpScreenSlots::make("Kp_PersonController");
  ASSERT_TRUE(centre);
  rootNav()->pushViewController(centre, false);
  NSRunLoop::main().runUntilIdle();
  auto own = openAccountInformation();
  ASSERT_TRUE(own);
  ASSERT_NO_FATAL_FAILURE(change(own, "用户昵称", "小刚刚"));
  EXPECT_TRUE(waitForToast("修改昵称成功"));
  EXPECT_EQ(defaults("KpuserInfo")["NickName"], "小刚刚");
  EXPECT_EQ(defaults("KpuserInfo")["Mobile"], "13800000003");
}

// Two avatar picks, the first reply slow: the second goes after it, and the last picked is the
// avatar everywhere.
TEST_F(PersonCentreTest, TwoAvatarPicksEndOnTheLastOne) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  proxy.hold("/User/UpdateAvatar");
  person->upLoadUserLogoWithImage(UIImage::imageWithColor(UIColor::redColor(), CGSizeMake(200, 200)));
  ASSERT_TRUE(runUntil([&] { return proxy.holding("/User/UpdateAvatar") == 1; }));
  proxy.forward("/User/UpdateAvatar");
  person->upLoadUserLogoWithImage(UIImage::imageWithColor(UIColor::greenColor(), CGSizeMake(200, 200)));
  NSRunLoop::main().runUntil([] { return false; }, 0.5);
  EXPECT_EQ(proxy.answered("/User/UpdateAvatar"), 1u);
  ASSERT_TRUE(proxy.release("/User/UpdateAvatar"));
  ASSERT_TRUE(runUntil([&] { return proxy.answered("/User/UpdateAvatar") == 2u && KpAccountEdits::pending() == 0; }));
  NSRunLoop::main().runUntilIdle();
  SecondDevice other(server->port());
  ASSERT_TRUE(other.loggedIn());
  // The picture's path (its address names the host each device asked).
  auto picture = [](const Value& url) {
    const std::string text = stringValue(url);
    return text.substr(std::min(text.size(), text.find("/media/")));
  };
  const std::string held = picture(other.held()["Avatar"]);
  EXPECT_FALSE(held.empty());
  EXPECT_EQ(picture(defaults("KpuserInfo")["Avatar"]), held);
  EXPECT_EQ(picture(person->datadict["Avatar"]), held);
}

class EditPanelTest : public PersonCentreTest, public ::testing::WithParamInterface<CGSize> {
 protected:
  void SetUp() override {
    UIScreen::mainScreen().setSize(GetParam());
    PersonCentreTest::SetUp();
  }
};

TEST_P(EditPanelTest, ButtonsStayAboveTheKeyboard) {
  auto info = openAccountInformation();
  ASSERT_TRUE(info);
  for (const char* row : {"用户昵称", "手机号"}) {
    SCOPED_TRACE(row);
    openRow(row);
    advance(0.5);
    auto keyboard = UIKeyboard::shared();
    ASSERT_TRUE(keyboard->isVisible());
    EXPECT_EQ(info->inputView->frame(), info->view()->bounds());
    const double keyboardTop = keyboard->frameInWindow().origin.y;
    for (const char* title : {"取消", "确定"}) {
      auto button = buttonTitled(title);
      ASSERT_TRUE(button) << title;
      const CGRect whole = button->convertRectToView(button->bounds(), nullptr);
      EXPECT_EQ(driver.visibleRect(button), whole) << title;
      EXPECT_LE(CGRectGetMaxY(whole), keyboardTop) << title;
    }
    // The unchanged value closes the panel, keyboard and all.
    ASSERT_TRUE(driver.tap(UILocator::text("确定")));
    advance(0.5);
    EXPECT_TRUE(info->inputView->isHidden());
    EXPECT_FALSE(keyboard->isVisible());
  }
  EXPECT_TRUE(sentTo("/User/Update").empty());
}

INSTANTIATE_TEST_SUITE_P(Screens, EditPanelTest,
                         ::testing::Values(CGSizeMake(320, 480), CGSizeMake(375, 667)),
                         [](const ::testing::TestParamInfo<CGSize>& info) {
                           return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
                         });

// The referrer could not be read (its reply lost, or the connection refused): the screen still
// shows the user's own code and the scan to bind one.
TEST_F(PersonCentreTest, TheReferralScreenShowsItselfWhenTheReferrerCannotBeRead) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  openRow("账号信息完善");
  for (const bool lost : {true, false}) {
    SCOPED_TRACE(lost ? "reply lost" : "refused");
    if (lost) {
      proxy.drop("/User/ReferencesInfo");
    } else {
      proxy.refuse("/User/ReferencesInfo");
    }
    openRow("推荐人");
    auto referral = topAs<RecommendController>();
    ASSERT_TRUE(referral);
    ASSERT_TRUE(runUntil([this] { return driver.find(UILocator::text("扫一扫")) != nullptr; }, 15));
    EXPECT_TRUE(driver.hasText("我的二维码"));
    EXPECT_EQ(referral->myMessageLable->text(), "KP1001");
    EXPECT_FALSE(referral->bindingBtn->isHidden());
    rootNav()->popViewControllerAnimated(false);
    NSRunLoop::main().runUntilIdle();
  }
}

TEST_F(PersonCentreTest, ScanningAnotherUsersCodeBindsThem) {
  // The teacher's referral picture, as the server makes it, held up to the camera.
  auto qr = serverGet("/media/referrer/KP2001.png");
  ASSERT_TRUE(qr);
  ASSERT_EQ(qr->status, 200);
  const std::string path = dataDir->file("referrer.png");
  NSFileManager::defaultManager().createFileAtPath(path, qr->body);
  AVCaptureDevice::queueFrameFromFile(path);

  openRow("账号信息完善");
  openRow("推荐人");
  ASSERT_TRUE(runUntil([this] { return driver.find(UILocator::text("扫一扫")) != nullptr; }, 15));
  auto referral = topAs<RecommendController>();
  ASSERT_TRUE(referral);
  // The caption bars read at a glance.
  for (const char* caption : {"我的二维码", "我的推荐人"}) {
    auto bar = std::dynamic_pointer_cast<UILabel>(driver.find(UILocator::text(caption)));
    ASSERT_TRUE(bar) << caption;
    EXPECT_GE(contrastRatio(*bar->textColor(), *bar->backgroundColor()), 7) << caption;
  }
  EXPECT_EQ(referral->myMessageLable->text(), "KP1001");
  EXPECT_EQ(referral->recommendLable->text(), "推荐人: ");

  ASSERT_TRUE(driver.tap(UILocator::text("扫一扫")));
  for (int i = 0; i < 20 && referral->reID.empty(); ++i) {
    advance(0.5);
    runUntil([&] { return !referral->reID.empty(); }, 0.5);
  }
  ASSERT_EQ(referral->reID, "KP2001");
  EXPECT_EQ(referral->recommendLable->text(), "KP2001");
  ASSERT_TRUE(driver.tap(UILocator::text("绑定")));
  ASSERT_TRUE(runUntil([&] { return referral->bindingBtn->isHidden(); }, 15));
  EXPECT_EQ(referral->recommendLable->text(), "推荐人:王老师");
  EXPECT_TRUE(referral->scanBtn->isHidden());
  // The line was sized to the scanned id; the longer name shows whole, on one line.
  auto line = referral->recommendLable;
  const CGSize oneLine = line->sizeThatFits(CGSizeMake(1e6, 0));
  EXPECT_GE(line->width(), oneLine.width);
  EXPECT_GE(line->height(), oneLine.height);
}

class FeedbackTest : public PersonCentreTest {
 protected:
  void SetUp() override {
    PersonCentreTest::SetUp();
    openRow("意见反馈");
    feedback = topAs<Kp_SuggetViewController>();
    ASSERT_TRUE(feedback);
  }
  void typeText(const std::string& text) {
    auto input = std::dynamic_pointer_cast<UITextView>(driver.find(UILocator::label("反馈内容")));
    ASSERT_TRUE(input);
    ASSERT_TRUE(driver.tap(input));
    ASSERT_TRUE(driver.type(text));
  }
  std::string sentField(const std::string& name) {
    auto sent = sentTo("/Feedback/SubmitFeedback");
    return sent.empty() ? "<none>" : multipartField(sent.back().body, name);
  }
  std::shared_ptr<Kp_SuggetViewController> feedback;
};

TEST_F(FeedbackTest, TheTextAndSubmitStayAboveTheKeyboardAndADragKeepsThemThere) {
  for (const CGSize size : {CGSizeMake(320, 480), CGSizeMake(375, 667)}) {
    SCOPED_TRACE(size.height);
    TearDown();
    UIScreen::mainScreen().setSize(size);
    SetUp();
    auto input = driver.find(UILocator::label("反馈内容"));
    ASSERT_TRUE(input);
    ASSERT_TRUE(driver.tap(input));
    advance(0.5);
    EXPECT_TRUE(wholeAboveKeyboard(input));
    EXPECT_TRUE(wholeAboveKeyboard(driver.find(UILocator::text("提交"))));
    // A drag down and back up over the rows leaves the form where the keyboard lets it show.
    const CGPoint mid = CGPointMake(size.width / 2, 150);
    driver.drag(mid, CGPointMake(mid.x, mid.y + 60), 0.3, 6, true);
    driver.drag(CGPointMake(mid.x, mid.y + 60), mid, 0.3, 6, true);
    advance(1);
    EXPECT_TRUE(UIKeyboard::shared()->isVisible());
    EXPECT_TRUE(wholeAboveKeyboard(driver.find(UILocator::text("提交"))));
    typeText("很好用");
    ASSERT_TRUE(driver.tap(UILocator::text("提交")));
    // The reply is in before the app is torn down: no write of this round is still on its way.
    ASSERT_TRUE(runUntil([this] { return topAs<Kp_PersonController>() != nullptr; }, 15));
    EXPECT_EQ(sentField("Content"), "很好用");
  }
}

TEST_F(FeedbackTest, EmptyTextIsRefused) {
  ASSERT_TRUE(driver.tap(UILocator::text("提交")));
  EXPECT_TRUE(waitForToast("请输入反馈内容"));
  EXPECT_TRUE(sentTo("/Feedback/SubmitFeedback").empty());
}

TEST_F(FeedbackTest, NoTicksSendZeros) {
  typeText("很好用");
  ASSERT_TRUE(driver.tap(UILocator::text("提交")));
  ASSERT_TRUE(runUntil([this] { return topAs<Kp_PersonController>() != nullptr; }, 15));
  EXPECT_EQ(sentField("UIOptimize"), "0");
  EXPECT_EQ(sentField("IsBug"), "0");
  EXPECT_EQ(sentField("ContentError"), "0");
  EXPECT_EQ(sentField("Content"), "很好用");
  EXPECT_TRUE(waitForToast("感谢您的反馈"));
}

TEST_F(FeedbackTest, TicksAndTextSurviveScrollingAndRebuiltRows) {
  for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(driver.tap(UILocator::label("勾选", i)));
  typeText("第三单元有错字");
  // Scroll the rows away and back, and have every row built again.
  feedback->maintable->setContentOffset(CGPointMake(0, 300));
  NSRunLoop::main().runUntilIdle();
  feedback->maintable->setContentOffset(CGPointMake(0, 0));
  feedback->maintable->reloadData();
  NSRunLoop::main().runUntilIdle();
  ASSERT_TRUE(driver.tap(UILocator::text("提交")));
  ASSERT_TRUE(runUntil([this] { return topAs<Kp_PersonController>() != nullptr; }, 15));
  EXPECT_EQ(sentField("UIOptimize"), "1");
  EXPECT_EQ(sentField("IsBug"), "1");
  EXPECT_EQ(sentField("ContentError"), "1");
  EXPECT_EQ(sentField("Content"), "第三单元有错字");
}

// "提交" sends once and waits for its reply; a request that got no reply (sent again under its key
// until the client gives up) may be sent again, and the server acts on it once.
TEST_F(FeedbackTest, QuickTapsSendOnceAndALostRequestMayBeSentAgain) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  typeText("很好用");
  proxy.refuse("/Feedback/SubmitFeedback");
  ASSERT_TRUE(driver.tap(UILocator::text("提交")));
  EXPECT_TRUE(waitForToast("请求失败"));
  EXPECT_EQ(topAs<Kp_SuggetViewController>(), feedback);
  proxy.forward("/Feedback/SubmitFeedback");
  server->pause();
  for (int i = 0; i < 3; ++i) {
    driver.tap(UILocator::text("提交"));
    NSRunLoop::main().runUntilIdle();
  }
  server->resume();
  ASSERT_TRUE(runUntil([this] { return topAs<Kp_PersonController>() != nullptr; }, 15));
  EXPECT_TRUE(waitForToast("感谢您的反馈"));
  EXPECT_EQ(proxy.answered("/Feedback/SubmitFeedback"), 1u);
  // The refused request went out under one key, and the tap after it took the same key again.
  std::set<std::string> keys;
  for (const auto& r : sentTo("/Feedback/SubmitFeedback")) keys.insert(r.idempotencyKey);
  EXPECT_EQ(keys.size(), 1u);
  EXPECT_FALSE(keys.begin()->empty());
}

}  // namespace
