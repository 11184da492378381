#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST_F(UserDefaultsTest, UnreadableFileStartsEmpty) {
  auto& d = NSUserDefaults::standardUserDefaults();
  std::string path = d.path();
  ASSERT_TRUE(NSFileManager::defaultManager().createFileAtPath(path, "{not json", 0600));
  d.reload();
  EXPECT_TRUE(d.objectForKey("token").is_null());
  d.setObject("new", "token");
  d.reload();
  EXPECT_EQ(d.stringForKey("token"), "new");
}

}  // namespace
