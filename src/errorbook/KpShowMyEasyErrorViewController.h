#pragma once
// The hub of one error-prone knowledge point (nib "KpShowMyEasyErrorViewController"): its name
// and three buttons, "知识点解析" (the analysis), "查看错题" (the point's wrong questions in the
// browser) and "重新训练" (a new test of the point).
#include <memory>
#include <string>

#include "exam/KpError.h"
#include "uikit/UIViewController.h"

class AVAudioPlayer;
class UIButton;
class UIControl;
class UILabel;

class KpShowMyEasyErrorViewController : public UIViewController {
 public:
  OBJECT_CLASS(KpShowMyEasyErrorViewController)
  static std::shared_ptr<KpShowMyEasyErrorViewController> initWithNibName(const std::string& nibName);
  static void registerNib();

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void goBack(const std::shared_ptr<UIButton>& sender);
  void showknowledge(const std::shared_ptr<UIControl>& sender);
  void showmyerror(const std::shared_ptr<UIControl>& sender);
  void retryTraning(const std::shared_ptr<UIControl>& sender);

  KpEasyError error;
  std::shared_ptr<UILabel> nameLabel;
  std::shared_ptr<AVAudioPlayer> player;
};
