// A disk that fails on demand, for the store's and the record's fault tests:
// an SQLite file system (VFS) over the real one that the test makes the
// default while it lives, so the code under test opens its files through it
// without knowing. Only test binaries contain it.
#pragma once

namespace testing_support {

class FaultyDisk {
 public:
  enum class Fault {
    none,      ///< every call reaches the real disk
    full,      ///< no file can grow (writes past the end, the -shm file): SQLITE_FULL, as on a full disk
    io_error,  ///< every read and write fails: SQLITE_IOERR, as on a failing disk
  };

  /// Makes the faulty file system SQLite's default. One at a time; close
  /// every database opened through it before it goes.
  FaultyDisk();
  ~FaultyDisk();
  FaultyDisk(const FaultyDisk&) = delete;
  FaultyDisk& operator=(const FaultyDisk&) = delete;

  /// What the disk does from now on, for files already open too.
  void set(Fault fault);
  /// Calls that failed since the disk was made.
  int failures() const;
};

}  // namespace testing_support
