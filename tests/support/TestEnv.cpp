/*
 * Sets up and tears down the per-test app environment that every KpTest shares, and collects the
 * extra set-up steps that linked libraries register. SetUp makes each part fresh in a fixed order
 * and runs the registered steps last. TearDown drains the main loop before clearing it.
 */
#include "TestEnv.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "foundation/Device.h"
#include "foundation/Log.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/Settings.h"

namespace {
// A function-local static is built on first use, so static KpTestSetUpStep objects in other files
// can register before main without depending on the order in which statics are initialised.
std::vector<void (*)()>& setUpSteps() {
  static std::vector<void (*)()> steps;
  return steps;
}
}  // namespace

KpTestSetUpStep::KpTestSetUpStep(void (*step)()) { setUpSteps().push_back(step); }

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kp-test-XXXXXX").string();
  char* made = ::mkdtemp(tmpl.data());
  // When mkdtemp fails, the path keeps the unreplaced template.
  path_ = made ? made : tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void KpTest::SetUp() {
  auto& loop = NSRunLoop::main();
  loop.adoptCurrentThread();
  loop.reset();
  clock = std::make_shared<VirtualClock>(1.7e9);
  loop.setClock(clock);
  NSNotificationCenter::defaultCenter().reset();
  dataDir = std::make_unique<TempDir>();
  setNSHomeDirectory(dataDir->path());
  // Pictures saved to the phone's album go to the test's own folder, never the user's.
  ::setenv("XDG_PICTURES_DIR", dataDir->file("Pictures").c_str(), 1);
  Device::reset();
  NSUserDefaults::standardUserDefaults().reload();
  Settings::shared().load(Settings::defaultPath());
  Log::shared().setEcho(false);
  Log::shared().clear();
  for (auto step : setUpSteps()) step();
}

void KpTest::TearDown() {
  auto& loop = NSRunLoop::main();
  // Queued work runs while the test's objects still live, before the loop is emptied and its clock
  // dropped.
  loop.runUntilIdle();
  loop.reset();
  NSNotificationCenter::defaultCenter().reset();
  loop.setClock(nullptr);
  Log::shared().setEcho(true);
}

void KpTest::advance(double seconds) { NSRunLoop::main().advance(seconds); }

bool KpTest::runUntil(const std::function<bool()>& pred, double timeout) {
  bool ok = NSRunLoop::main().runUntil(pred, timeout);
  EXPECT_TRUE(ok) << "condition not reached within " << timeout << " s";
  return ok;
}
