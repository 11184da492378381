#pragma once
// Referral ("推荐人"): the user's own referral QR picture and id, and the user's referrer: the
// one already bound ("/User/ReferencesInfo"), or one scanned from a QR code and bound with
// "/User/BindReferences".
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "network/KpRequestOwner.h"
#include "uikit/UIViewController.h"

class UIButton;
class UIImageView;
class UILabel;
class UIScrollView;

class RecommendController : public UIViewController {
 public:
  OBJECT_CLASS(RecommendController)
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void goBack(const std::shared_ptr<UIButton>& sender);
  void load();
  void getReMessage();
  void setup();
  void scan(const std::shared_ptr<UIButton>& sender);
  void bind(const std::shared_ptr<UIButton>& sender);
  // The scanner's answer: the text becomes the referrer line and the id to bind.
  void scanned(const std::string& text);
  Value& areaArecMessagerray();

  std::shared_ptr<UIImageView> backImageview;
  std::shared_ptr<UIImageView> myQrImage;
  std::shared_ptr<UILabel> myMessageLable;
  std::shared_ptr<UILabel> recommendLable;
  std::shared_ptr<UIButton> scanBtn;
  std::shared_ptr<UIButton> bindingBtn;
  std::string Referrer;
  std::string ReferrerQrCode;
  Value recMessage;
  std::shared_ptr<UILabel> recommendIDLable;
  std::string reName;
  std::string reID;

 private:
  KpRequestOwner requests_;
  // The referrer line takes its text and is sized to it again, within the width it was laid out
  // with, so a longer text after a shorter one shows whole.
  void setReferrerLine(const std::string& text);
  double referrerLineWidth_ = 0;
};
