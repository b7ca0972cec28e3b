/*
 * Turns the store's status into the sentence shown to the player. Take draws on two sources in
 * order, the status left from opening the store and then the trouble met while writing, and passes
 * either through Sentence, where an empty text means there is nothing to tell.
 */
#include "services/store_notice.h"

#include <utility>

#include "platform/drivers/store/key_value_store.h"
#include "platform/host/host.h"
#include "platform/locale/catalogue.h"

namespace dg::store_notice {

std::string Sentence(StoreStatus status) {
  // There is no default label, so a compiler that checks enum switches can point out a status
  // added without a sentence.
  switch (status) {
    case StoreStatus::Sound: return "";
    case StoreStatus::StartedAfresh:
      return N_(
          "Your saved progress could not be read, so the game has started afresh. "
          "The old save was kept on this device.");
    case StoreStatus::MovedToANewSave:
      return N_(
          "Your saved progress could not be written to any more, so the game has moved it into a new "
          "save. The old save was kept on this device.");
    case StoreStatus::NotKept:
      return N_(
          "Your progress cannot be saved on this device right now and will be lost when the game "
          "closes.");
    case StoreStatus::ReadOnly:
      return N_(
          "Your saved progress was loaded, but this device cannot save new progress right now: "
          "what you do from now on will be lost when the game closes.");
    case StoreStatus::HeldByAnotherGame:
      return N_(
          "Your saved progress is in use by another window of the game. Close that window, then "
          "start the game again.");
    case StoreStatus::DeviceFull:
      return N_(
          "Your device is full, so your progress is not being saved. Free some space and keep "
          "playing: the game saves your progress as soon as there is room.");
    case StoreStatus::CannotWriteNow:
      return N_(
          "Your progress cannot be saved on this device right now. Keep the game open: it saves "
          "your progress as soon as the device lets it.");
  }
  // Reached only by a value that matches none of the cases; it is treated as nothing to tell.
  return "";
}

std::string Take() {
  // The exchange leaves Sound behind, so the opening status is told once: after ReadOnly, the
  // first call returns its sentence and the next moves on to the write trouble.
  std::string sentence = Sentence(std::exchange(host().storeOpened, StoreStatus::Sound));
  // The store is asked only when opening gave no sentence, so a write trouble is not taken while
  // another notice is being returned; it waits for a later call. The pointer is tested first
  // because there may be no store.
  if (sentence.empty() && host().store) sentence = Sentence(host().store->TakeWriteTrouble());
  return sentence;
}

}  // namespace dg::store_notice
