#pragma once
// A local profile: what an account server on this machine and the game that plays against
// it share, made in one folder on first use. A certificate authority of its own and a
// server certificate it signed for 127.0.0.1 (the authority's key is thrown away once it
// has signed, so nothing can mint another certificate the game would trust), a fresh app
// key and signing secret, and the server's settings file naming them:
//
//   FOLDER/ca.pem          the authority the game trusts (readable by all)
//   FOLDER/server.pem      the server's certificate
//   FOLDER/server.key      its key (owner only)
//   FOLDER/accountd.toml   the server's settings: port 0 (any free port), the database
//                          accountd.sqlite beside it, the app key and secret (owner only)
//
// The folder is made whole or not at all (it is put together beside its place and moved
// there), readable by its owner only.
#include <chrono>
#include <string>

namespace dg::accountd {

struct LocalProfile {
  std::string folder;
  std::string settingsPath;  // FOLDER/accountd.toml
  std::string caPath;        // FOLDER/ca.pem
};

// The profile in `folder`: kept as it is when it is complete, made when the folder does not
// exist. Its certificates are made afresh (with a new authority) when the server's expires
// within `renewBefore`, the app key, the secret and the accounts staying as they were.
// False with `error` saying why: a folder that holds part of a profile is never replaced,
// so nothing of the player's accounts is lost.
bool OpenLocalProfile(const std::string& folder, LocalProfile& profile, std::string* error,
                      std::chrono::hours renewBefore = std::chrono::hours(24 * 30));

// Random text of `length` characters from `alphabet` (at most 256 of them), from the
// system's cryptographic generator, with no bias towards any character.
std::string RandomText(const std::string& alphabet, size_t length);

}  // namespace dg::accountd
