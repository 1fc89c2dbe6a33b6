/*
 * Puts a layer between SQLite and its default file system that passes calls through until a test
 * picks a fault, then makes chosen calls fail. Constructing a FaultyDisk registers the layer as
 * SQLite's default, so databases opened by default afterwards go through x_open, which pairs each
 * real file with a wrapper. SQLite then calls the x_ functions in kMethods, which check the
 * current fault and either return an error or forward to the real file. The fault and the failure
 * count are global, so they cover all files opened this way.
 */
#include "support/faulty_disk.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdlib>

namespace testing_support {
namespace {

// Each open file is ours, followed by the real file system's.
struct FaultyFile {
  // Must stay first: SQLite only knows a sqlite3_file pointer, and the casts in real_of and x_open
  // rely on both sharing one address.
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
std::atomic<FaultyDisk::Fault> g_fault{FaultyDisk::Fault::none};
std::atomic<int> g_failures{0};

sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<FaultyFile*>(f)->real; }

// Every injected error goes through here so that failures() counts it; errors that the real file
// system returns by itself are passed on uncounted.
int fail(int code) {
  ++g_failures;
  return code;
}

int x_close(sqlite3_file* f) {
  sqlite3_file* real = real_of(f);
  return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}

int x_read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
  if (g_fault == FaultyDisk::Fault::io_error) return fail(SQLITE_IOERR_READ);
  sqlite3_file* real = real_of(f);
  return real->pMethods->xRead(real, out, amount, offset);
}

int x_write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  sqlite3_file* real = real_of(f);
  if (g_fault == FaultyDisk::Fault::io_error) return fail(SQLITE_IOERR_WRITE);
  if (g_fault == FaultyDisk::Fault::full) {
    // A full disk still lets a program overwrite what it has.
    sqlite3_int64 size = 0;
    // With a file of 8192 bytes, 4096 bytes at offset 4096 end at 8192 and go through, while the
    // same write at offset 8192 would end at 12288 and gets SQLITE_FULL. A size that can't be read
    // counts as full too.
    if (real->pMethods->xFileSize(real, &size) != SQLITE_OK || offset + amount > size) return fail(SQLITE_FULL);
  }
  return real->pMethods->xWrite(real, data, amount, offset);
}

int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
  sqlite3_file* real = real_of(f);
  if (g_fault == FaultyDisk::Fault::io_error) return fail(SQLITE_IOERR_TRUNCATE);
  if (g_fault == FaultyDisk::Fault::full) {
    sqlite3_int64 now = 0;
    // Shrinking or keeping the size needs no space, so only growth is refused.
    if (real->pMethods->xFileSize(real, &now) != SQLITE_OK || size > now) return fail(SQLITE_FULL);
  }
  return real->pMethods->xTruncate(real, size);
}

int x_sync(sqlite3_file* f, int flags) {
  if (g_fault == FaultyDisk::Fault::io_error) return fail(SQLITE_IOERR_FSYNC);
  sqlite3_file* real = real_of(f);
  return real->pMethods->xSync(real, flags);
}

int x_file_size(sqlite3_file* f, sqlite3_int64* size) {
  sqlite3_file* real = real_of(f);
  return real->pMethods->xFileSize(real, size);
}
int x_lock(sqlite3_file* f, int level) {
  sqlite3_file* real = real_of(f);
  return real->pMethods->xLock(real, level);
}
int x_unlock(sqlite3_file* f, int level) {
  sqlite3_file* real = real_of(f);
  return real->pMethods->xUnlock(real, level);
}
int x_check_reserved_lock(sqlite3_file* f, int* out) {
  sqlite3_file* real = real_of(f);
  return real->pMethods->xCheckReservedLock(real, out);
}
int x_file_control(sqlite3_file* f, int op, void* arg) {
  sqlite3_file* real = real_of(f);
  return real->pMethods->xFileControl(real, op, arg);
}
int x_sector_size(sqlite3_file* f) {
  sqlite3_file* real = real_of(f);
  return real->pMethods->xSectorSize(real);
}
int x_device_characteristics(sqlite3_file* f) {
  sqlite3_file* real = real_of(f);
  return real->pMethods->xDeviceCharacteristics(real);
}

int x_shm_map(sqlite3_file* f, int page, int page_size, int extend, void volatile** out) {
  sqlite3_file* real = real_of(f);
  if (g_fault == FaultyDisk::Fault::io_error) return fail(SQLITE_IOERR_SHMMAP);
  if (g_fault == FaultyDisk::Fault::full && extend) {
    // The WAL index may use what the -shm file has, but it cannot grow.
    const int rc = real->pMethods->xShmMap(real, page, page_size, 0, out);
    // With extend off, a region that doesn't exist yet comes back as SQLITE_OK and a null pointer;
    // only that case becomes an injected failure.
    if (rc != SQLITE_OK || *out) return rc;
    return fail(SQLITE_IOERR_SHMSIZE);
  }
  return real->pMethods->xShmMap(real, page, page_size, extend, out);
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  sqlite3_file* real = real_of(f);
  return real->pMethods->xShmLock(real, offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) {
  sqlite3_file* real = real_of(f);
  real->pMethods->xShmBarrier(real);
}
int x_shm_unmap(sqlite3_file* f, int delete_flag) {
  sqlite3_file* real = real_of(f);
  return real->pMethods->xShmUnmap(real, delete_flag);
}
// No memory map: every read goes through x_read.
int x_fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
  *out = nullptr;
  return SQLITE_OK;
}
int x_unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

const sqlite3_io_methods kMethods = {
    3,
    x_close,
    x_read,
    x_write,
    x_truncate,
    x_sync,
    x_file_size,
    x_lock,
    x_unlock,
    x_check_reserved_lock,
    x_file_control,
    x_sector_size,
    x_device_characteristics,
    x_shm_map,
    x_shm_lock,
    x_shm_barrier,
    x_shm_unmap,
    x_fetch,
    x_unfetch,
};

int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  auto* ours = reinterpret_cast<FaultyFile*>(f);
  // The real file's object sits directly behind ours in the one block SQLite allocates, which is
  // why the constructor adds both sizes in szOsFile.
  ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
  ours->base.pMethods = nullptr;
  const int rc = g_real->xOpen(g_real, name, ours->real, flags, out_flags);
  // SQLite closes a file whose methods are set, even after a failed open.
  if (ours->real->pMethods) ours->base.pMethods = &kMethods;
  return rc;
}

}  // namespace

FaultyDisk::FaultyDisk() {
  sqlite3_initialize();
  g_real = sqlite3_vfs_find(nullptr);
  // The copy keeps the real entries for deleting, access checks, time and the like, so only
  // opening is replaced.
  g_vfs = *g_real;
  g_vfs.zName = "faulty-disk";
  g_vfs.szOsFile = static_cast<int>(sizeof(FaultyFile)) + g_real->szOsFile;
  g_vfs.pNext = nullptr;
  g_vfs.xOpen = x_open;
  g_fault = Fault::none;
  g_failures = 0;
  // The 1 makes this the default. Only one FaultyDisk may exist at a time: a second would find
  // g_vfs as the default and forward to itself.
  if (sqlite3_vfs_register(&g_vfs, 1) != SQLITE_OK) std::abort();
}

FaultyDisk::~FaultyDisk() {
  sqlite3_vfs_unregister(&g_vfs);
  // Files still open keep using kMethods, so clearing the fault lets them work normally again.
  g_fault = Fault::none;
}

void FaultyDisk::set(Fault fault) { g_fault = fault; }

int FaultyDisk::failures() const { return g_failures; }

}  // namespace testing_support
