/*
 * Puts a layer between SQLite and the operating system's file layer that makes chosen calls fail
 * on demand. Once installed it is SQLite's default, so databases opened afterwards without naming
 * another layer pass through it. Open, Write and Sync ask Strikes whether to fail, and the other
 * calls are handed straight on. The armed fault and its countdown are shared by the whole process,
 * not kept per file or connection.
 */
#include "platform/drivers/store/disk_faults.h"

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <mutex>

namespace dg::disk_faults {
namespace {

enum class Call { Open, Write, Sync };

std::atomic<Fault> armed{Fault::None};
std::atomic<int> toPass{0};  // calls of the armed kind that still pass before the fault strikes
std::atomic<bool> struck{false};
sqlite3_vfs* real = nullptr;  // the operating system's layer, under ours

// Also decides which calls use up the countdown: with DiskFull armed, syncs and opens pass without
// being counted.
bool Affects(Fault fault, Call call) {
  switch (fault) {
    case Fault::None: return false;
    case Fault::DiskFull: return call == Call::Write;
    case Fault::IoError: return call == Call::Write || call == Call::Sync;
    case Fault::OpenFails: return call == Call::Open;
    case Fault::ReadOnly: return call == Call::Open || call == Call::Write;
    case Fault::Killed: return call == Call::Write || call == Call::Sync;
  }
  return false;
}

// Whether this call is one the armed fault makes fail.
bool Strikes(Call call) {
  if (!Affects(armed.load(), call)) return false;
  // With nth 3, toPass starts at 2: two calls find 2 and 1 and pass, the third finds 0 and is
  // struck.
  if (toPass.fetch_sub(1) > 0) return false;
  // Undoes the step below zero, so that later calls of this kind are struck too, until the fault
  // is cleared or armed anew.
  toPass.store(0);
  struck.store(true);
  // The process ends here, before the write or sync reaches the real layer, and no destructor or
  // exit handler runs.
  if (armed.load() == Fault::Killed) raise(SIGKILL);
  return true;
}

int WriteError() {
  switch (armed.load()) {
    case Fault::DiskFull: return SQLITE_FULL;
    case Fault::ReadOnly: return SQLITE_READONLY;
    default: return SQLITE_IOERR_WRITE;
  }
}

// Our file: the real one follows it in the same allocation.
struct FaultFile {
  // Must stay first: SQLite holds a pointer to this member, and Real casts it back to the whole
  // FaultFile.
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }
const sqlite3_io_methods& M(sqlite3_file* f) { return *Real(f)->pMethods; }

int Close(sqlite3_file* f) { return M(f).xClose(Real(f)); }
int Read(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
  return M(f).xRead(Real(f), buf, amount, offset);
}
int Write(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
  if (Strikes(Call::Write)) return WriteError();
  return M(f).xWrite(Real(f), buf, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return M(f).xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) {
  if (Strikes(Call::Sync)) return SQLITE_IOERR_FSYNC;
  return M(f).xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return M(f).xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return M(f).xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return M(f).xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return M(f).xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return M(f).xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return M(f).xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return M(f).xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return M(f).xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return M(f).xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { M(f).xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return M(f).xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return M(f).xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) { return M(f).xUnfetch(Real(f), offset, p); }

// Version 3 tells SQLite that the shared memory and fetch methods may be called, so these forwards
// need a layer underneath that has them too.
const sqlite3_io_methods kMethods = {
    .iVersion = 3,
    .xClose = Close,
    .xRead = Read,
    .xWrite = Write,
    .xTruncate = Truncate,
    .xSync = Sync,
    .xFileSize = FileSize,
    .xLock = Lock,
    .xUnlock = Unlock,
    .xCheckReservedLock = CheckReservedLock,
    .xFileControl = FileControl,
    .xSectorSize = SectorSize,
    .xDeviceCharacteristics = DeviceCharacteristics,
    .xShmMap = ShmMap,
    .xShmLock = ShmLock,
    .xShmBarrier = ShmBarrier,
    .xShmUnmap = ShmUnmap,
    .xFetch = Fetch,
    .xUnfetch = Unfetch,
};

// Only the files of a database: SQLite's own temporary files live elsewhere.
bool DatabaseFile(int flags) {
  // This filter holds for opens alone. Write and Sync count calls on whatever file was opened
  // through this layer.
  return (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) != 0;
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* ours = reinterpret_cast<FaultFile*>(file);
  ours->base.pMethods = nullptr;  // until the real file is open, SQLite must not close it
  // The real file's storage starts right behind ours, in the room that Install reserves through
  // szOsFile.
  ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
  if (name && DatabaseFile(flags) && Strikes(Call::Open)) {
    // Otherwise the fault is ReadOnly: the open goes ahead with write and create rights taken
    // away, and such a handle stays read-only even after Clear.
    if (armed.load() == Fault::OpenFails) return SQLITE_CANTOPEN;
    // As the operating system's layer does when a file cannot be opened for writing.
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  int rc = real->xOpen(real, name, ours->real, flags, outFlags);
  // Goes by the real file's methods, not by rc: SQLite calls xClose after a failed open too if
  // pMethods is set, and the real file then needs that close.
  if (ours->real->pMethods) ours->base.pMethods = &kMethods;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) { return real->xDelete(real, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return real->xAccess(real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return real->xFullPathname(real, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return real->xDlOpen(real, name); }
void DlError(sqlite3_vfs*, int size, char* out) { real->xDlError(real, size, out); }
void (*DlSym(sqlite3_vfs*, void* lib, const char* symbol))(void) { return real->xDlSym(real, lib, symbol); }
void DlClose(sqlite3_vfs*, void* lib) { real->xDlClose(real, lib); }
int Randomness(sqlite3_vfs*, int size, char* out) { return real->xRandomness(real, size, out); }
int Sleep(sqlite3_vfs*, int micros) { return real->xSleep(real, micros); }
int CurrentTime(sqlite3_vfs*, double* out) { return real->xCurrentTime(real, out); }
int GetLastError(sqlite3_vfs*, int size, char* out) { return real->xGetLastError(real, size, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return real->xCurrentTimeInt64(real, out); }

sqlite3_vfs vfs{};

}  // namespace

void Install() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_initialize();
    // Must come before our own registration, or the lookup would return this layer and each
    // forwarded call would call itself without end.
    real = sqlite3_vfs_find(nullptr);
    vfs.iVersion = 2;
    // SQLite allocates this many bytes for each file, enough for FaultFile and the real layer's
    // file behind it.
    vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + real->szOsFile;
    vfs.mxPathname = real->mxPathname;
    vfs.zName = "dg-disk-faults";
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    vfs.xAccess = Access;
    vfs.xFullPathname = FullPathname;
    vfs.xDlOpen = DlOpen;
    vfs.xDlError = DlError;
    vfs.xDlSym = DlSym;
    vfs.xDlClose = DlClose;
    vfs.xRandomness = Randomness;
    vfs.xSleep = Sleep;
    vfs.xCurrentTime = CurrentTime;
    vfs.xGetLastError = GetLastError;
    vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    // SQLite keeps the pointer, which is why vfs is a static object. The 1 makes this layer the
    // default.
    sqlite3_vfs_register(&vfs, 1);
  });
}

void Arm(Fault fault, int nth) {
  Install();
  // Holds the number of calls to let through: nth 1, 0 or a negative number strikes the first one,
  // nth 4 lets three pass.
  toPass.store(nth > 1 ? nth - 1 : 0);
  struck.store(false);
  // Stored last, so that a call which sees the new fault also finds its countdown set.
  armed.store(fault);
}

// Leaves struck as it is, so Struck can still be asked afterwards; the next Arm resets it.
void Clear() { armed.store(Fault::None); }

bool Struck() { return struck.load(); }

}  // namespace dg::disk_faults
