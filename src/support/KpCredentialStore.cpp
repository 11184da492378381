/*
 * Keeps the log-in password as a one-key JSON object {"Password": ...} in a file under the home
 * folder, and reads it back from disk on every call instead of caching it. setLoginPassword turns
 * an empty password into removal of the file and skips the write when the file already holds the
 * same password.
 */
#include "support/KpCredentialStore.h"

#include "foundation/NSFileManager.h"
#include "foundation/Value.h"

KpCredentialStore& KpCredentialStore::shared() {
  static KpCredentialStore store;
  return store;
}

std::string KpCredentialStore::path() { return stringByAppendingPathComponent(NSHomeDirectory(), "credentials"); }

std::string KpCredentialStore::loginPassword() const {
  auto contents = NSFileManager::defaultManager().contentsAtPath(path());
  // A missing file and content that does not parse both read as no password: "".
  if (!contents) return {};
  auto parsed = parseJSON(*contents);
  if (!parsed) return {};
  return stringValue(valueFor(*parsed, "Password"));
}

bool KpCredentialStore::setLoginPassword(const std::string& password) {
  if (password.empty()) {
    removeLoginPassword();
    return true;
  }
  if (loginPassword() == password) return true;  // already held: nothing to write
  const Value record{{"Password", password}};
  // The record is rewritten whole with owner-only permissions (0600); the result of the write is
  // what the setter returns.
  return NSFileManager::defaultManager().createFileAtPath(path(), record.dump(), 0600);
}

void KpCredentialStore::removeLoginPassword() {
  auto& fm = NSFileManager::defaultManager();
  // The existence check means an absent file is never asked to be removed.
  if (fm.fileExistsAtPath(path())) fm.removeItemAtPath(path());
}
