// One-line names as the server takes them: a line or paragraph separator is a line break, a name
// made only of blanks, characters that show nothing or combining accents is refused, a character
// that shows nothing inside a name is refused (a joiner or selector of an emoji aside), and every
// Unicode blank or character that shows nothing at a name's ends is trimmed while a blank inside
// stays.
#include "server/DemoApiFixture.h"

namespace {

// Refusal the server sends for a nickname holding a line or paragraph separator. Class names get
// their own wording, checked further down.
const char* const kLineBreak = "昵称不能包含换行或制表符";
// Refusal shared by nicknames and class names for a name that shows nothing or holds an invisible
// character inside.
const char* const kBadText = "内容含有无法识别的字符或控制字符，请修改后重试";

class NameText : public DemoApi {
 protected:
  // Each field goes as a multipart part with no file name or content type, and the token goes with
  // the request under access_token. The reply is unwrapped through envelope.
  Value postForm(const std::string& path, const std::string& token, const httplib::Params& fields) {
    httplib::MultipartFormDataItems form;
    for (const auto& [k, v] : fields) form.push_back({k, v, "", ""});
    return envelope(client->Post("/api" + path, {{"access_token", token}}, form));
  }
};

TEST_F(NameText, NicknamesRefuseSeparatorsAndInvisibleNamesAndLoseUnicodeBlanksAtTheirEnds) {
  struct Case {
    const char* what;
    std::string sent;
    std::string stored;  // "" when refused
    // nullptr means the name must be accepted and echoed as stored; otherwise the reply must fail
    // with exactly this message.
    const char* refusal;
  };
  const std::vector<Case> cases = {
      {"line separator", "小\u2028明", "", kLineBreak},
      {"paragraph separator", "小\u2029明", "", kLineBreak},
      {"a separator at the end is trimmed, as a line break there is", "小明\u2029", "小明", nullptr},
      {"zero-width space only", "\u200B", "", kBadText},
      {"zero-width characters only", "\u200B\u200C\u200D\u2060", "", kBadText},
      {"blanks around a zero-width space", "\u3000\u200B\u00A0", "", kBadText},
      {"Hangul filler", "\u3164\u3164", "", kBadText},
      {"variation selector and soft hyphen", "\uFE0F\u00AD", "", kBadText},
      {"blank Braille pattern", "\u2800", "", kBadText},
      {"full-width blanks only", "\u3000\u3000", "", "昵称不能为空"},
      {"full-width blanks at the ends", "\u3000小明\u3000", "小明", nullptr},
      {"other Unicode blanks at the ends", "\u00A0\u2003小明\u202F\u205F", "小明", nullptr},
      {"ASCII blanks at the ends", " \t小明 ", "小明", nullptr},
      {"a blank inside stays", "小\u3000明", "小\u3000明", nullptr},
      {"a joiner inside a visible name", "\U0001F468\u200D\U0001F469", "\U0001F468\u200D\U0001F469", nullptr},
      {"an emoji's variation selector", "\u2764\uFE0F\u200D\U0001F525", "\u2764\uFE0F\u200D\U0001F525", nullptr},
      {"tag characters inside", "小\U000E0041\U000E0042明", "", kBadText},
      {"tag characters at the end are trimmed", "小明\U000E0041\U000E0042", "小明", nullptr},
      {"zero-width spaces at both ends are trimmed", "\u200B小明\u200B", "小明", nullptr},
      {"zero-width space inside", "小\u200B明", "", kBadText},
      {"soft hyphen inside", "小\u00AD明", "", kBadText},
      {"two joiners in a row", "\U0001F468\u200D\u200D\U0001F469", "", kBadText},
      {"a joiner after a blank", "小 \u200D明", "", kBadText},
      {"combining accents only", "\u0301\u0308\u0301", "", kBadText},
      {"combining accents behind blanks", "\u3000\u0301\u0301", "", kBadText},
      {"a letter with its accent", "e\u0301", "e\u0301", nullptr},
  };
  // One pupil log-in serves all cases, so each accepted case overwrites the nickname the previous
  // one left.
  const std::string token = loggedInToken(kPupil);
  for (const auto& c : cases) {
    const Value reply = postForm("/User/Update", token, {{"NickName", c.sent}});
    if (c.refusal) {
      EXPECT_EQ(reply["success"], false) << c.what;
      EXPECT_EQ(reply["message"], c.refusal) << c.what;
    } else {
      EXPECT_EQ(reply["success"], true) << c.what << ": " << reply.dump();
      // The reply's data echoes the name as stored, after trimming.
      EXPECT_EQ(reply["data"]["NickName"], c.stored) << c.what;
    }
  }
}

TEST_F(NameText, ClassNamesFollowTheSameRule) {
  const std::string token = loggedInToken(kTeacher);
  EXPECT_EQ(postForm("/Teacher/CreateClass", token, {{"Name", "\u200B\u200B"}})["message"], kBadText);
  EXPECT_EQ(postForm("/Teacher/CreateClass", token, {{"Name", "一\U000E0041班"}})["message"], kBadText);
  EXPECT_EQ(postForm("/Teacher/CreateClass", token, {{"Name", "\u0301\u0301"}})["message"], kBadText);
  // Same rule as nicknames, but class names have their own messages for separators and for empty
  // names.
  EXPECT_EQ(postForm("/Teacher/CreateClass", token, {{"Name", "一\u2028班"}})["message"], "班级名称不能包含换行或制表符");
  EXPECT_EQ(postForm("/Teacher/CreateClass", token, {{"Name", "\u3000\u3000"}})["message"], "班级名称不能为空");
  ASSERT_EQ(postForm("/Teacher/CreateClass", token, {{"Name", "\u3000空白名班\u00A0"}})["success"], true);
  // The leading full-width blank and trailing no-break space are trimmed before the name is
  // stored.
  EXPECT_EQ(dbNumber("SELECT COUNT(*) FROM classes WHERE name = '空白名班'"), 1);
  // A zero-width space at the start and a tag character at the end are trimmed as well.
  ASSERT_EQ(postForm("/Teacher/CreateClass", token, {{"Name", "\u200B零宽班\U000E007F"}})["success"], true);
  EXPECT_EQ(dbNumber("SELECT COUNT(*) FROM classes WHERE name = '零宽班'"), 1);
}

// A platform's nickname that shows nothing cannot be changed in the app: the log-in goes on, the
// name taken as none.
TEST_F(NameText, APlatformNameThatShowsNothingIsNoName) {
  httplib::MultipartFormDataItems authorize = {
      {"platform", "997", "", ""}, {"openid", "wx-newpupil-01", "", ""}, {"password", "wx123456", "", ""}};
  // The openid is authorized first, so that the log-in below has a platform token to pass as
  // openToken.
  const Value grant = envelope(client->Post("/api/OAuthPlatform/Authorize", authorize));
  ASSERT_EQ(grant["success"], true) << grant.dump();
  const Value reply = postForm("/Account/OAuthLogin", freshToken(),
                               {{"openType", "WeChat"}, {"openid", "wx-newpupil-01"},
                                {"openToken", stringValue(grant["data"]["token"])}, {"UserType", "Student-"},
                                {"NickName", "\u3164\u200B"}});
  // The filler and zero-width space do not refuse the log-in: the reply carries code 3 and an
  // empty NickName.
  EXPECT_EQ(reply["code"], 3) << reply.dump();
  EXPECT_EQ(reply["data"]["NickName"], "");
}

}  // namespace
