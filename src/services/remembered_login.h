#pragma once
// RememberedLogin: the switches of the last login the server answered, kept on the
// device. A returning player who starts without a network plays with them (the start-up
// scene), until a login in the background brings the server's current ones. A first start
// has none, and still needs the server.
#include <optional>

namespace dg {

struct RememberedLogin {
  bool cashOut = true;       // the cash-out switch (the login's has_not_global_draw, inverted)
  bool blackListed = false;  // the login's has_black_list

  // Keeps both, in one commit.
  static void Remember(const RememberedLogin& login);
  // The last login's switches; none before a first successful login.
  static std::optional<RememberedLogin> Last();
};

}  // namespace dg
