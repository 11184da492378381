#pragma once
// The stored log-in password: kept apart from user defaults, in the file "credentials" of the
// app's data folder, readable by the owner only (mode 0600), written atomically. The log-in
// record in user defaults keeps an empty Password beside it.
#include <string>

class KpCredentialStore {
 public:
  static KpCredentialStore& shared();

  // The password of the stored log-in; "" when none.
  std::string loginPassword() const;
  // An empty password removes the file. False when it could not be written.
  bool setLoginPassword(const std::string& password);
  void removeLoginPassword();

  // The file, in the current data folder.
  static std::string path();

 private:
  KpCredentialStore() = default;
};
