// The app binary on a machine without a display: it says so, runs the tour of the first screens
// headless and names the folder that holds the screenshots.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "support/TestEnv.h"

#ifdef KP_APP_PATH

TEST(HeadlessTourTest, WithoutADisplayTheAppRunsTheTourAndNamesItsFolder) {
  TempDir tmp;
  // Nothing listens on port 1: the start-up requests fail as on a machine without the server.
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER TMPDIR='" + tmp.path() +
                              "' KP_AUDIO_SINK=fakesink ASAN_OPTIONS=detect_leaks=0 '" KP_APP_PATH
                              "' --api http://127.0.0.1:1 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = ::pclose(pipe);
  EXPECT_EQ(status, 0) << output;

  EXPECT_NE(output.find("no display"), std::string::npos) << output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(output, m, std::regex("screenshots go to (\\S+)"))) << output;
  const std::filesystem::path folder = m[1].str();
  EXPECT_EQ(folder.parent_path(), std::filesystem::path(tmp.path()));
  for (const char* shot : {"01-choice.png", "02-login.png", "03-login-check.png", "04-register.png"}) {
    EXPECT_TRUE(std::filesystem::exists(folder / shot)) << shot;
  }
  EXPECT_NE(output.find("script passed"), std::string::npos) << output;
}

#endif
