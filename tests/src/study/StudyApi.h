#pragma once
// A logged-in client of the demo server for the study paths: token, log-in, GET and multipart
// POST with the token header, and direct access to the server's database for what no path sets.
#include <httplib.h>

#include <memory>
#include <string>

#include "foundation/Value.h"
#include "support/DemoServer.h"

class StudyApi {
 public:
  explicit StudyApi(DemoServer& server);

  // Logs in with mobile, user name and password ("123456"); false when refused.
  bool logIn(const std::string& mobile, const std::string& userName, const std::string& userType = "Student-");
  Value get(const std::string& path, const httplib::Params& fields = {});
  Value post(const std::string& path, const httplib::Params& fields);
  httplib::Result raw(const std::string& path);
  // Runs SQL on the server's database (test set-up only).
  void sql(const std::string& statement);
  long long energy();

  std::string token;

 private:
  DemoServer& server_;
  std::unique_ptr<httplib::Client> client_;
};
