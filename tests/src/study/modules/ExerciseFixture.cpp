/*
 * Implements the shared helpers and the exercise fixture: a rect comparison with a readable
 * failure message, frame edges, button background names, a search by accessibility label, and the
 * fixture's set-up and tear-down. SetUp runs the player fixture first, then registers the study
 * screens and counts each "audiopause" notification in audioPauses. TearDown stops the shared
 * audio player and drops the observer and the player before the base tear-down runs. loads counts
 * the audio loads of one file, and reads of its cache file count too. energy and setEnergy read
 * and write the demo server's SQLite database directly for user 1001.
 */
#include "ExerciseFixture.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

#include "Lib/audio/AudioPlayer.h"
#include "foundation/NSNotificationCenter.h"
#include "study/KpStudyScreens.h"

::testing::AssertionResult nearRect(const CGRect& a, const CGRect& b) {
  // The largest gap across all four components decides the result, so the rects match only if
  // every component is within 1e-6.
  const double d = std::max({std::abs(a.origin.x - b.origin.x), std::abs(a.origin.y - b.origin.y),
                             std::abs(a.size.width - b.size.width), std::abs(a.size.height - b.size.height)});
  if (d < 1e-6) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.origin.x << ", " << a.origin.y << ", " << a.size.width << ", "
                                       << a.size.height << ") vs (" << b.origin.x << ", " << b.origin.y << ", "
                                       << b.size.width << ", " << b.size.height << ")";
}

double maxY(const CGRect& r) { return r.origin.y + r.size.height; }
double maxX(const CGRect& r) { return r.origin.x + r.size.width; }

std::string backgroundName(const std::shared_ptr<UIButton>& button) {
  // A null button or a state with no image yields "".
  auto image = button ? button->backgroundImageForState(UIControlStateNormal) : nullptr;
  return image ? image->name() : "";
}

// Depth-first and pre-order: root is checked before its subviews, and the first match in subview
// order wins. Hidden views are searched too.
std::shared_ptr<UIView> labelled(const std::shared_ptr<UIView>& root, const std::string& label) {
  if (root->accessibilityLabel == label) return root;
  for (const auto& v : root->subviews()) {
    if (auto found = labelled(v, label)) return found;
  }
  return nullptr;
}

void ExerciseTest::SetUp() {
  PlayerTest::SetUp();
  KpStudyScreens::registerAll();
  pauseObserver_ = NSNotificationCenter::defaultCenter().addObserverForName(
      "audiopause", nullptr, [this](const NSNotification&) { ++audioPauses; });
}

void ExerciseTest::TearDown() {
  AudioPlayer::sharedInstance()->stop();
  pauseObserver_.reset();
  player.reset();
  PlayerTest::TearDown();
}

int ExerciseTest::loads(const std::string& file) const {
  // A clip played again is read from the player's cache once its first download has finished.
  int n = 0;
  std::vector<std::string> cached;
  const auto loaded = audio->loadedUrls();
  for (const auto& url : loaded) {
    // The size check keeps compare's start from going negative. The leading "/" makes "a.wav" miss
    // ".../xa.wav", because the last 6 characters there are "xa.wav" and not "/a.wav".
    if (url.size() >= file.size() + 1 && url.compare(url.size() - file.size() - 1, std::string::npos, "/" + file) == 0) {
      ++n;
      cached.push_back(AudioPlayer::cacheFileForURL(url));
    }
  }
  // Second pass: each loaded URL that is the cache file of a matched URL adds one. For example, a
  // network load of a.wav followed by a replay from its cache gives 2. The "> 0" counts each
  // loaded entry once, even if cached holds duplicates.
  for (const auto& url : loaded) n += static_cast<int>(std::count(cached.begin(), cached.end(), url) > 0);
  return n;
}

namespace {

// Returns the first column of the first row as int64, or -1 when open or prepare fails or no row
// comes back. An UPDATE returns -1 as well. The 5-second busy timeout waits out the server's
// locks. sqlite3_close runs even after a failed open, because a failed open can still hand back a
// handle.
long long sql(const std::string& path, const std::string& statement) {
  sqlite3* db = nullptr;
  long long out = -1;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, statement.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

}  // namespace

long long ExerciseTest::energy() const { return sql(server->dbPath(), "SELECT power_count FROM users WHERE id = 1001"); }

void ExerciseTest::setEnergy(long long blocks) const {
  sql(server->dbPath(), "UPDATE users SET power_count = " + std::to_string(blocks) + " WHERE id = 1001");
}
