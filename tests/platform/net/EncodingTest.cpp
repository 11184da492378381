// URL parsing and field encoding: pure functions, checked as tables.
#include <gtest/gtest.h>

#include "foundation/Value.h"
#include "net/HTTPRequestSerializer.h"
#include "net/NSURL.h"

// Each row gives the expected parts, with -1 meaning no port was given. The scheme is lowercased
// while the host keeps its case. IPv6 brackets are dropped from the host, user info stays out of
// the host, and the fragment stays out of the query. The last component of "/dir/" is "dir", of
// "/" is "/", and of "" is "".
TEST(NSURLTest, PartsOfValidURLs) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* host;
    int port;
    const char* path;
    const char* query;
    const char* last;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8780/api/App/Init", "http", "127.0.0.1", 8780, "/api/App/Init", "", "Init"},
      {"HTTPS://Host.example/a/b.mp3?x=1&y=%E4%B8%AD#frag", "https", "Host.example", -1, "/a/b.mp3",
       "x=1&y=%E4%B8%AD", "b.mp3"},
      {"http://[::1]:99/dir/", "http", "::1", 99, "/dir/", "", "dir"},
      {"http://user:pw@h/", "http", "h", -1, "/", "", "/"},
      {"http://h", "http", "h", -1, "", "", ""},
      {"file:///tmp/a.wav", "file", "", -1, "/tmp/a.wav", "", "a.wav"},
      {"relative/name.png", "", "", -1, "relative/name.png", "", "name.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = NSURL::URLWithString(c.text);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->absoluteString(), c.text);  // kept exactly as given
    EXPECT_EQ(url->scheme(), c.scheme);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->port(), c.port);
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->query(), c.query);
    EXPECT_EQ(url->lastPathComponent(), c.last);
  }
}

// Each text must give an empty optional. The cases are: a space, raw non-ASCII, a bad percent
// escape, an out-of-range port, a non-numeric port, no scheme, an unclosed bracket, and a control
// character.
TEST(NSURLTest, TextThatIsNoURLGivesNothing) {
  for (const char* text : {"http://h/a b", "http://h/中文", "http://h/%zz", "http://h:99999/", "http://h:8a/",
                           "//no-scheme/x", "http://[::1/x", "http://h/\x01"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(NSURL::URLWithString(text).has_value());
  }
}

// Keys come out sorted. Numbers and booleans become text (true as 1), and null becomes an empty
// value. Reserved characters and each UTF-8 byte are percent-encoded, while ~ . _ - stay as they
// are. A null Value gives the empty string.
TEST(FieldEncodingTest, ValuesBecomeTextAndArePercentEncoded) {
  Value fields = {{"Name", "中文 a&b=c"}, {"Count", 12}, {"Ratio", 2.5}, {"Flag", true},
                  {"Missing", nullptr}, {"plus+key", "~._-"}};
  EXPECT_EQ(HTTPRequestSerializer::queryString(fields),
            "Count=12&Flag=1&Missing=&Name=%E4%B8%AD%E6%96%87%20a%26b%3Dc&Ratio=2.5&plus%2Bkey=~._-");
  EXPECT_EQ(HTTPRequestSerializer::queryString(nullptr), "");
}

// The query is joined with ?, or with & when one is already there, and an empty trailing ? is
// reused. It goes before any fragment. An empty query leaves the URL unchanged.
TEST(FieldEncodingTest, QueryIsAppendedToURLsWithAndWithoutOne) {
  EXPECT_EQ(HTTPRequestSerializer::URLWithQuery("http://h/p", "a=1"), "http://h/p?a=1");
  EXPECT_EQ(HTTPRequestSerializer::URLWithQuery("http://h/p?x=0", "a=1"), "http://h/p?x=0&a=1");
  EXPECT_EQ(HTTPRequestSerializer::URLWithQuery("http://h/p?", "a=1"), "http://h/p?a=1");
  EXPECT_EQ(HTTPRequestSerializer::URLWithQuery("http://h/p#top", "a=1"), "http://h/p?a=1#top");
  EXPECT_EQ(HTTPRequestSerializer::URLWithQuery("http://h/p", ""), "http://h/p");
}

// A quote in a field name becomes %22, so it cannot end the name attribute early. A null field
// gives a part with an empty body, and the body ends with the closing boundary.
TEST(FieldEncodingTest, MultipartBodyHasOnePartPerFieldWithEscapedNames) {
  Value fields = {{"a\"b", "x"}, {"empty", nullptr}};
  std::string body = HTTPRequestSerializer::multipartBody(fields, "BND");
  EXPECT_EQ(body,
            "--BND\r\nContent-Disposition: form-data; name=\"a%22b\"\r\n\r\nx\r\n"
            "--BND\r\nContent-Disposition: form-data; name=\"empty\"\r\n\r\n\r\n"
            "--BND--\r\n");
}
