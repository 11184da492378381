#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/Log.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSUserDefaults.h"
#include "support/TestEnv.h"

namespace {

class UserDefaultsTest : public KpTest {};

TEST_F(UserDefaultsTest, ValuesSurviveARestart) {
  auto& d = NSUserDefaults::standardUserDefaults();
  d.setObject("abc", "token");
  d.setObject(Value::parse(R"({"UserId":12,"NickName":null,"list":[null,1]})"), "KpuserInfo");
  d.setObject(Value::array({"a", "b"}), "arr");
  d.setObject(3, "n");
  d.removeObjectForKey("n");

  d.reload();  // as after a restart of the app
  EXPECT_EQ(d.stringForKey("token"), "abc");
  EXPECT_EQ(d.objectForKey("KpuserInfo"), Value::parse(R"({"UserId":12,"NickName":"","list":["",1]})"));
  EXPECT_EQ(d.objectForKey("arr"), Value::array({"a", "b"}));
  EXPECT_TRUE(d.objectForKey("n").is_null());
  EXPECT_EQ(d.stringForKey("missing"), "");

  struct stat st {};
  ASSERT_EQ(::stat(d.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(UserDefaultsTest, TextThatIsNoUtf8IsKeptAsReplacementCharacters) {
  auto& d = NSUserDefaults::standardUserDefaults();
  d.setObject("kept", "before");
  d.setObject(Value{{"NickName", "xiao\xC3(ming"}}, "KpuserInfo");
  EXPECT_EQ(describe(d.objectForKey("KpuserInfo")), "{\"NickName\":\"xiao\uFFFD(ming\"}");
  d.reload();
  EXPECT_EQ(d.stringForKey("before"), "kept");
  EXPECT_EQ(d.objectForKey("KpuserInfo"), (Value{{"NickName", "xiao\uFFFD(ming"}}));
}

// Every write replaces the file with a new one (a new inode): the same value again, as a stored
// log-in sets at each start, leaves the file as it was.
TEST_F(UserDefaultsTest, SettingAValueTheKeyAlreadyHoldsWritesNothing) {
  auto& d = NSUserDefaults::standardUserDefaults();
  d.setObject(Value{{"UserId", 12}, {"NickName", nullptr}}, "KpuserInfo");
  d.setObject("0", "switchs");
  auto inode = [&] {
    struct stat st {};
    return ::stat(d.path().c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const auto written = inode();
  ASSERT_NE(written, 0u);
  d.setObject("0", "switchs");
  d.setObject(Value{{"UserId", 12}, {"NickName", nullptr}}, "KpuserInfo");  // stored with "" for null
  EXPECT_TRUE(d.synchronize());
  EXPECT_EQ(inode(), written);

  d.setObject("1", "switchs");
  EXPECT_NE(inode(), written);
  d.reload();
  EXPECT_EQ(d.stringForKey("switchs"), "1");
}

TEST_F(UserDefaultsTest, SettingNullRemovesTheKey) {
  auto& d = NSUserDefaults::standardUserDefaults();
  d.setObject("x", "k");
  d.setObject(Value(), "k");
  EXPECT_TRUE(d.objectForKey("k").is_null());
}

TEST_F(UserDefaultsTest, InterruptedWriteLeavesThePreviousFile) {
  auto& d = NSUserDefaults::standardUserDefaults();
  d.setObject("first", "token");
  // A process whose write is cut off part-way: the file-size limit stops it after 64 bytes.
  pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    rlimit limit{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN);
    d.setObject(std::string(4096, 'x'), "big");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  d.reload();
  EXPECT_EQ(d.stringForKey("token"), "first");
  EXPECT_TRUE(d.objectForKey("big").is_null());
  // A crash in the middle of a write leaves only a stray temporary file behind.
  auto& fm = NSFileManager::defaultManager();
  ASSERT_TRUE(fm.createFileAtPath(d.path() + ".tmp.999.0", "{\"token\": \"tor", 0600));
  d.reload();
  EXPECT_EQ(d.stringForKey("token"), "first");
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsSetAsideAndTheAppStartsFresh) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"broken", "{not json"},
      {"not an object", "[1,2]"},
      // Deep enough to overflow the stack of anything that walks it.
      {"nested too deep", "{\"token\":\"old\",\"x\":" + std::string(50000, '[') + std::string(50000, ']') + "}"},
  };
  auto& fm = NSFileManager::defaultManager();
  auto& d = NSUserDefaults::standardUserDefaults();
  const std::string path = d.path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log::shared().clear();
    for (const auto& name : fm.contentsOfDirectoryAtPath(dataDir->path()))
      if (name.rfind("defaults.json.unreadable.", 0) == 0) fm.removeItemAtPath(dataDir->file(name));
    ASSERT_TRUE(fm.createFileAtPath(path, c.text, 0600));
    d.reload();
    EXPECT_TRUE(d.objectForKey("token").is_null());
    EXPECT_TRUE(d.dictionaryRepresentation().empty());
    // The file is kept aside, whole, for a look; the next start does not meet it again.
    std::vector<std::string> aside;
    for (const auto& name : fm.contentsOfDirectoryAtPath(dataDir->path()))
      if (name.rfind("defaults.json.unreadable.", 0) == 0) aside.push_back(name);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fm.contentsAtPath(dataDir->file(aside[0])), c.text);
    EXPECT_FALSE(fm.fileExistsAtPath(path));
    EXPECT_TRUE(Log::shared().contains("user defaults: unreadable file set aside"));
    d.setObject("new", "token");
    d.reload();
    EXPECT_EQ(d.stringForKey("token"), "new");
  }
}

// A data folder that cannot be written: each lost write says which file, why and what to do,
// and a later synchronize still has the change to write.
TEST_F(UserDefaultsTest, AWriteThatFailsSaysWhereAndWhatToDo) {
  auto& fm = NSFileManager::defaultManager();
  auto& d = NSUserDefaults::standardUserDefaults();
  // A file where the folder should be stops every write, whoever runs the test.
  const std::string blocker = dataDir->file("blocker");
  ASSERT_TRUE(fm.createFileAtPath(blocker, "not a folder", 0600));
  d.loadFromPath(blocker + "/defaults.json");
  Log::shared().clear();
  d.setObject("secret-token", "token");
  EXPECT_TRUE(Log::shared().contains("user defaults: cannot write " + blocker + "/defaults.json (Not a directory)"))
      << (Log::shared().lines().empty() ? "" : Log::shared().lines().back());
  EXPECT_TRUE(Log::shared().contains("the stored log-in and settings are not kept"));
  EXPECT_TRUE(Log::shared().contains("--data-dir"));
  EXPECT_FALSE(Log::shared().contains("secret-token"));
  EXPECT_FALSE(d.synchronize());
  // Once the folder is there, the change kept in memory is written.
  ASSERT_TRUE(fm.removeItemAtPath(blocker));
  ASSERT_TRUE(fm.createDirectoryAtPath(blocker));
  EXPECT_TRUE(d.synchronize());
  d.loadFromPath(blocker + "/defaults.json");
  EXPECT_EQ(d.stringForKey("token"), "secret-token");
}

TEST_F(UserDefaultsTest, TemporariesOfUnfinishedWritesGoAtStart) {
  auto& fm = NSFileManager::defaultManager();
  auto& d = NSUserDefaults::standardUserDefaults();
  d.setObject("kept", "token");
  const std::string path = d.path();
  // A process that has ended (its pid is free until reused), this process, a live one.
  pid_t ended = ::fork();
  ASSERT_NE(ended, -1);
  if (ended == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string endedTmp = path + ".tmp." + std::to_string(ended) + ".3";
  const std::string ownTmp = path + ".tmp." + std::to_string(::getpid()) + ".0";
  const std::string liveTmp = path + ".tmp." + std::to_string(::getppid()) + ".1";
  const std::string otherFile = path + ".tmp.notes";
  for (const auto& f : {endedTmp, ownTmp, liveTmp, otherFile})
    ASSERT_TRUE(fm.createFileAtPath(f, R"({"token":"secret"})", 0600));
  d.reload();
  EXPECT_FALSE(fm.fileExistsAtPath(endedTmp));
  EXPECT_FALSE(fm.fileExistsAtPath(ownTmp));
  EXPECT_TRUE(fm.fileExistsAtPath(liveTmp));  // may be a write under way in another process
  EXPECT_TRUE(fm.fileExistsAtPath(otherFile));
  EXPECT_EQ(d.stringForKey("token"), "kept");
}

}  // namespace
