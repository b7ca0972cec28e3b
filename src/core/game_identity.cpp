#include "core/game_identity.h"

namespace dg {

const AppIdentity& GameIdentity() {
  static const AppIdentity identity{
      .productName = "Diamond Grove",
      .userAgent = "DiamondGrove",
      .dataFolderName = "diamondgrove",
  };
  return identity;
}

}  // namespace dg
