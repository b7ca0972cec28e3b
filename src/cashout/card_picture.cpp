/*
 * Looks a withdrawal type up among the card pictures GameService holds and puts the match on an
 * image.
 */
#include "cashout/card_picture.h"

#include <string>

#include "platform/log/log.h"
#include "platform/engine/ui/image.h"
#include "services/game_service.h"

namespace dg {

void ShowCardPicture(Image& image, ExchangeType type, std::string_view screen) {
  const auto& pictures = GameService::Instance()->CardPictures();
  auto picture = pictures.find(type);
  // A missing picture is not fatal: the error names the asking screen and type.
  if (picture != pictures.end()) image.sprite = picture->second;
  else
    log::Error(std::string(screen) + ": no card picture for \"" + std::string(ExchangeTypeName(type)) +
               "\" in Data/GameResources; the template's picture stays");
}

}  // namespace dg
