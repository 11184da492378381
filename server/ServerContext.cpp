#include "ServerContext.h"

#include "Seed.h"

ServerContext::ServerContext(ServerOptions options) : options_(std::move(options)) {
  db_ = std::make_unique<Database>(options_.dbPath);
  Seed::run(*db_);
  auth_ = std::make_unique<Auth>(*db_, options_.tokenSecret, options_.passwordCipherKey);
}

std::string ServerContext::today() const {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}
