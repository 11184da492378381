// The per-install identifier and the app package.
#include "foundation/Device.h"
#include "foundation/NSBundle.h"
#include "foundation/NSFileManager.h"
#include "foundation/Value.h"
#include "support/TestEnv.h"

namespace {

class DeviceAndBundleTest : public KpTest {};

// The identifier is 36 uppercase hex digits and dashes. After Device::reset the same one is read
// back; a different home folder gives a different one, and switching back gives the first again.
TEST_F(DeviceAndBundleTest, VendorIdentifierIsMadeOnceAndKeptPerInstall) {
  const std::string id = Device::identifierForVendor();
  ASSERT_EQ(id.size(), 36u);
  EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF-"), std::string::npos);
  Device::reset();  // a restart reads it back from the data folder
  EXPECT_EQ(Device::identifierForVendor(), id);

  TempDir other;  // another install
  setNSHomeDirectory(other.path());
  EXPECT_NE(Device::identifierForVendor(), id);
  setNSHomeDirectory(dataDir->path());
  EXPECT_EQ(Device::identifierForVendor(), id);
}

// pathForResource finds a file by name with or without the extension, and gives nullopt for a
// missing file or a name containing "../". The resource path is put back afterwards, so the info
// dictionary checks and later tests see the original.
TEST_F(DeviceAndBundleTest, ResourcesAreFoundByNameAndAMissingOneIsNothing) {
  TempDir resources;
  ASSERT_TRUE(NSFileManager::defaultManager().createFileAtPath(resources.file("ui_yes.wav"), "RIFF"));
  auto& bundle = NSBundle::mainBundle();
  const std::string before = bundle.resourcePath();
  bundle.setResourcePath(resources.path());
  EXPECT_EQ(bundle.pathForResource("ui_yes", "wav"), resources.file("ui_yes.wav"));
  EXPECT_EQ(bundle.pathForResource("ui_yes.wav", "wav"), resources.file("ui_yes.wav"));
  EXPECT_EQ(bundle.pathForResource("vantel", "cer"), std::nullopt);
  EXPECT_EQ(bundle.pathForResource("../ui_yes", "wav"), std::nullopt);
  bundle.setResourcePath(before);

  EXPECT_EQ(stringValue(bundle.objectForInfoDictionaryKey("CFBundleVersion")), "12");
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleIdentifier"), bundle.bundleIdentifier());
}

}  // namespace
