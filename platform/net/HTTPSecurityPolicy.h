#pragma once
// How an https server is trusted. Peer and host-name verification are always on; a policy can
// only narrow trust further (pin the server's public key) or name the certificate authorities to
// trust instead of the system's. Plain http is not affected.
#include <optional>
#include <string>

struct HTTPSecurityPolicy {
  // The server's public key must match: "sha256//<base64 of the SHA-256 of the key's DER form>".
  std::optional<std::string> pinnedPublicKey;
  // A PEM file of trusted authorities used in place of the system's; empty: the system's.
  std::string trustedCertificatesFile;

  // No pin, the system's authorities.
  static HTTPSecurityPolicy defaultPolicy() { return {}; }
  // Pins the public key of the certificate in `path` (DER or PEM). A missing or unreadable file
  // gives the default policy (and a log line for an unreadable one).
  static HTTPSecurityPolicy policyPinningCertificateAtPath(const std::optional<std::string>& path);
  // The pin text of a certificate's public key, or nullopt when the bytes hold no certificate.
  static std::optional<std::string> publicKeyPinForCertificate(const std::string& certificateBytes);
};
