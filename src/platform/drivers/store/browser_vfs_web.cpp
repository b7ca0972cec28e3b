// The page's store on disk: the browser's IndexedDB, under SQLite.
//
// The page reads every saved file into its in-memory file system before the game starts
// (web/shell.js). SQLite then runs on those files as on the desktop, through a thin file
// layer in front of SQLite's own that mirrors the data folder into IndexedDB at the points
// where SQLite itself relies on the disk: a file's sync writes the whole file to IndexedDB
// and a deletion deletes it there, and neither returns before IndexedDB reports the change
// durably committed (the page waits by handing control back to the browser). SQLite
// reports a commit only after its syncs and its journal's deletion returned, so a set that
// returned is in IndexedDB: a reload, or a tab closed at any moment, loses no set the game
// had seen succeed. A failed IndexedDB write is a failed sync, which the store reports as
// a failed write.
//
// The store runs the file with its journal in memory and a full sync at every commit
// (save_journal_web.cpp): each commit is one whole-file write here. The layer has no
// shared memory. Files outside the persistent data folder (a script's scratch folder) are
// not mirrored.
#include <emscripten.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The folder the page persists; the page starts the game with --data /data.
constexpr const char* kPersistentFolder = "/data/";

// The JavaScript inside EM_JS is not C++: the formatter would break its operators.
// clang-format off
EM_ASYNC_JS(int, dg_web_store_put, (const char* path, const void* data, int size), {
  const name = UTF8ToString(path);
  const bytes = HEAPU8.slice(data, data + size);
  try {
    await Module["dgStore"].put(name, bytes);
    return 1;
  } catch (e) {
    console.error("store: IndexedDB did not keep " + name + ": " + e);
    return 0;
  }
});

EM_ASYNC_JS(int, dg_web_store_delete, (const char* path), {
  const name = UTF8ToString(path);
  try {
    await Module["dgStore"].remove(name);
    return 1;
  } catch (e) {
    console.error("store: IndexedDB did not delete " + name + ": " + e);
    return 0;
  }
});
// clang-format on

bool Persistent(const char* path) {
  return path && std::strncmp(path, kPersistentFolder, std::strlen(kPersistentFolder)) == 0;
}

struct alignas(8) MirroredFile {
  sqlite3_file io;  // first: SQLite sees this struct as its file
  char path[512];
  bool persistent;
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_vfs* g_base = nullptr;

MirroredFile* Of(sqlite3_file* f) { return reinterpret_cast<MirroredFile*>(f); }

int Close(sqlite3_file* f) { return Of(f)->real()->pMethods->xClose(Of(f)->real()); }
int Read(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
  return Of(f)->real()->pMethods->xRead(Of(f)->real(), out, n, at);
}
int Write(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
  return Of(f)->real()->pMethods->xWrite(Of(f)->real(), in, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Of(f)->real()->pMethods->xTruncate(Of(f)->real(), size); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Of(f)->real()->pMethods->xFileSize(Of(f)->real(), size); }
int Lock(sqlite3_file* f, int level) { return Of(f)->real()->pMethods->xLock(Of(f)->real(), level); }
int Unlock(sqlite3_file* f, int level) { return Of(f)->real()->pMethods->xUnlock(Of(f)->real(), level); }
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Of(f)->real()->pMethods->xCheckReservedLock(Of(f)->real(), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Of(f)->real()->pMethods->xFileControl(Of(f)->real(), op, arg);
}
int SectorSize(sqlite3_file* f) { return Of(f)->real()->pMethods->xSectorSize(Of(f)->real()); }
int DeviceCharacteristics(sqlite3_file* f) { return Of(f)->real()->pMethods->xDeviceCharacteristics(Of(f)->real()); }

// The whole file, as it now is, goes to IndexedDB: the small save needs no page tracking.
int Sync(sqlite3_file* f, int flags) {
  MirroredFile* file = Of(f);
  int rc = file->real()->pMethods->xSync(file->real(), flags);
  if (rc != SQLITE_OK || !file->persistent) return rc;
  sqlite3_int64 size = 0;
  rc = FileSize(f, &size);
  if (rc != SQLITE_OK) return rc;
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  if (size > 0) {
    rc = Read(f, bytes.data(), static_cast<int>(size), 0);
    if (rc != SQLITE_OK) return rc;
  }
  return dg_web_store_put(file->path, bytes.data(), static_cast<int>(size)) ? SQLITE_OK : SQLITE_IOERR_FSYNC;
}

const sqlite3_io_methods kMethods = {
    1,  // no shared memory
    Close,       Read,       Write,
    Truncate,    Sync,       FileSize,
    Lock,        Unlock,     CheckReservedLock,
    FileControl, SectorSize, DeviceCharacteristics,
    nullptr,     nullptr,    nullptr,
    nullptr,     nullptr,    nullptr,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  MirroredFile* file = Of(f);
  file->io.pMethods = nullptr;
  int rc = g_base->xOpen(g_base, name, file->real(), flags, outFlags);
  if (rc != SQLITE_OK) return rc;
  file->persistent = Persistent(name);
  std::strncpy(file->path, name ? name : "", sizeof(file->path) - 1);
  file->path[sizeof(file->path) - 1] = '\0';
  file->io.pMethods = &kMethods;
  return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  int rc = g_base->xDelete(g_base, name, syncDir);
  if (rc != SQLITE_OK || !Persistent(name)) return rc;
  return dg_web_store_delete(name) ? SQLITE_OK : SQLITE_IOERR_DELETE;
}

sqlite3_vfs g_mirrored;

}  // namespace

// Called by SQLite's own start-up (the page's SQLite is built with SQLITE_EXTRA_INIT naming
// it), before any file is opened.
extern "C" int dg_web_store_init(const char*) {
  if (g_base) return SQLITE_OK;
  g_base = sqlite3_vfs_find(nullptr);
  if (!g_base) return SQLITE_ERROR;
  g_mirrored = *g_base;
  g_mirrored.iVersion = 1;
  g_mirrored.szOsFile = static_cast<int>(sizeof(MirroredFile)) + g_base->szOsFile;
  g_mirrored.zName = "dg-browser";
  g_mirrored.pNext = nullptr;
  g_mirrored.xOpen = Open;
  g_mirrored.xDelete = Delete;
  return sqlite3_vfs_register(&g_mirrored, 1);
}
