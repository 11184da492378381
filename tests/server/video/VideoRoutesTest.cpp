// "/Video/playVideo" and "/Video/VideoUnlock": a video with an energy cost asks to be unlocked
// until its user has unlocked it; the unlock debits the energy once and is the user's own.
#include "server/DemoApiFixture.h"

namespace {

class VideoRoutesTest : public DemoApi {
 protected:
  Value play(const std::string& token, const std::string& video) {
    return userGet("/api/Video/playVideo", token, {{"Video", video}, {"VideoType", "1"}});
  }
  Value unlock(const std::string& token, const std::string& video) {
    return userGet("/api/Video/VideoUnlock", token, {{"Video", video}, {"VideoType", "1"}});
  }
  long long energy(const std::string& token) {
    Value reply = userGet("/api/User/GetPowerQuantity", token, {});
    EXPECT_EQ(reply["success"], true) << reply.dump();
    return intValue(reply["data"]);
  }
};

}  // namespace

TEST_F(VideoRoutesTest, ACostlyVideoAsksUntilItsUserUnlocksIt) {
  const std::string pupil = loggedInToken(kPupil);
  const long long start = energy(pupil);
  ASSERT_GE(start, 4);

  EXPECT_EQ(play(pupil, "KPV0001")["code"], 0);
  Value ask = play(pupil, "KPV0003");
  EXPECT_EQ(ask["success"], true);
  EXPECT_EQ(ask["code"], 1);

  EXPECT_EQ(unlock(pupil, "KPV0003")["success"], true);
  EXPECT_EQ(energy(pupil), start - 2);
  EXPECT_EQ(play(pupil, "KPV0003")["code"], 0);
  // Unlocking again, or a free video, costs nothing.
  EXPECT_EQ(unlock(pupil, "KPV0003")["success"], true);
  EXPECT_EQ(unlock(pupil, "KPV0001")["success"], true);
  EXPECT_EQ(energy(pupil), start - 2);

  // Another user (without energy) is still asked, and is refused without a debit.
  const std::string teacher = loggedInToken(kTeacher);
  EXPECT_EQ(play(teacher, "KPV0003")["code"], 1);
  Value poor = unlock(teacher, "KPV0003");
  expectRefused(poor, "unlock without energy");
  EXPECT_NE(poor["message"].get<std::string>().find("能量块不足"), std::string::npos);
  EXPECT_EQ(energy(teacher), 0);
  EXPECT_EQ(play(teacher, "KPV0003")["code"], 1);
}

TEST_F(VideoRoutesTest, UnknownVideosAndMissingTokensAreRefused) {
  const std::string pupil = loggedInToken(kPupil);
  for (const char* video : {"", "KPV9999", "KPV0003' OR '1'='1"}) {
    expectRefused(play(pupil, video), std::string("play ") + video);
    expectRefused(unlock(pupil, video), std::string("unlock ") + video);
  }
  expectRefused(play("", "KPV0003"), "no token");
  expectRefused(unlock("", "KPV0003"), "no token");
}
