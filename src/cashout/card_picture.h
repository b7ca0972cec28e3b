#pragma once
// The picture of a withdrawal's card (PayPal, Amazon, …) on the prize list and the
// confirmation, taken from the card pictures of Data/GameResources.
#include <string_view>

#include "services/exchange_type.h"

namespace dg {

class Image;

// Puts the picture of `type` on `image`; with none loaded for it, logs for `screen` and
// leaves the template's picture.
void ShowCardPicture(Image& image, ExchangeType type, std::string_view screen);

}  // namespace dg
