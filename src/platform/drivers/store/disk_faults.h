#pragma once
// Disk faults on demand, for tests of what the game does when its save cannot be written:
// a layer between SQLite and the operating system's files that passes every call through
// until it is armed, then makes the chosen kind of call fail from a chosen moment on, as a
// disk that fills up, a failing device or a file system turned read only would.
//
// Install() puts the layer under every database opened after it (it is never installed by
// the game itself, so a release build pays nothing for it). Faults are process-wide; the
// store serialises its calls, so arming from the test's thread between store calls is safe.
namespace dg::disk_faults {

enum class Fault {
  None,
  DiskFull,   // writes fail as on a full disk (SQLITE_FULL)
  IoError,    // writes and syncs fail as on a failing device (SQLITE_IOERR_WRITE / _FSYNC)
  OpenFails,  // opening a file fails (SQLITE_CANTOPEN)
  ReadOnly,   // files open for reading only, and writes to open files are refused (SQLITE_READONLY)
  Killed,     // the process is killed (SIGKILL) at a write or sync, as a crash there would be
              // (for a test's child process)
};

// Makes this layer the default for databases opened from now on. Idempotent.
void Install();

// From the nth call of the kind `fault` affects (1: the very next), counted from now, every
// such call fails until Clear(). Writes and syncs are counted together for IoError.
void Arm(Fault fault, int nth = 1);

// Every call passes through again (the disk has room, the device works).
void Clear();

// Whether some call has been failed since the last Arm.
bool Struck();

// Arms for the life of a scope, and clears at its end.
class ScopedFault {
 public:
  explicit ScopedFault(Fault fault, int nth = 1) { Arm(fault, nth); }
  ~ScopedFault() { Clear(); }
  ScopedFault(const ScopedFault&) = delete;
  ScopedFault& operator=(const ScopedFault&) = delete;
};

}  // namespace dg::disk_faults
