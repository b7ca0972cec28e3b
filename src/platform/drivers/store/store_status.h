#pragma once
// What the store has to say about the player's save: how it found the save when it opened,
// or how writing it fails during play. The store only names the case; the game words it
// for the player (services/store_notice.h).
namespace dg {

enum class StoreStatus {
  Sound,              // all is well
  StartedAfresh,      // the save could not be read: it was set aside and a fresh one started
  MovedToANewSave,    // the save refused writes: its progress was moved into a new one
  NotKept,            // no file can be kept: progress lives in memory for this session
  ReadOnly,           // the save was read, and new progress is kept in memory only
  HeldByAnotherGame,  // another window of the game has the save: this one uses none of it
  DeviceFull,         // during play: the device is full, and progress waits in memory
  CannotWriteNow,     // during play: the file refuses writes, and progress waits in memory
};

}  // namespace dg
