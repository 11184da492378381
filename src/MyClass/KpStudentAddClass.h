#pragma once
// The join screen ("加入班级"): a pupil finds classes by a part of the name, a teacher's mobile
// or the class's number (typed, or read from the class's QR code with the scanner, which only
// fills the field) and joins one. The table of hits appears with the first successful search
// and goes again on an empty or refused search; each new result shows from its first hit. A join
// is on its way once per class: its button stays off until the reply. A refusal shows the server's message, a join that got no reply says
// it failed; pressed again, the client sends it under the same key.
#include <memory>
#include <string>
#include <vector>

#include "Lib/QrCode/QrCodeScanViewController.h"
#include "MyClass/KpZAllClass.h"
#include "network/KpRequestOwner.h"
#include "uikit/UITableViewDataSource.h"
#include "uikit/UITableViewDelegate.h"
#include "uikit/UIViewController.h"

class UITableView;
class UITextField;

class KpStudentAddClass : public UIViewController,
                          public UITableViewDataSource,
                          public UITableViewDelegate,
                          public QrCodeScanViewControllerDelegate {
 public:
  OBJECT_CLASS(KpStudentAddClass)

  std::shared_ptr<UITextField> searchTxt;
  std::shared_ptr<UITableView> tableView;
  std::vector<KpZAllClass> clsArry;
  // Successful searches since the table was last put on screen; 0: no table on screen.
  int count = 0;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

  void searchClass();
  void scanningClass();
  void creatTableView();
  void doBack();
  void sendResult(const std::string& result) override;

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tv, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                   const NSIndexPath& ip) override;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tv, const NSIndexPath& ip) override;

 private:
  void join(const std::string& classId, const std::shared_ptr<UIButton>& button);
  // The join did not happen (`message` as an error); its button answers again.
  void notJoined(const std::shared_ptr<UIButton>& button, const std::string& message);
  static std::string joinPurpose(const std::string& classId) { return "join " + classId; }
  KpRequestOwner requests_;
  void joined(const std::string& classId, const std::string& message);
  void removeTable();
};
