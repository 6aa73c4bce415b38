#pragma once

// One line of the fault library's record of file calls (the `record` effect, SystemFaults.h),
// built in a buffer of its own and written with the system call itself: it allocates nothing,
// and lines longer than the buffer go out in pieces, which the library's record lock keeps
// together.
//
// A line is "<thread>\t<kind>\t<field>\t<field>...", one of
//   create <inode> <path>             a file made by an open (O_CREAT, the name was free)
//   mkdir <inode> <path>
//   truncate <inode> <size>           an open with O_TRUNC of a file that was there, ftruncate
//   write <inode> <offset> <hex>      the bytes written, as far as the call wrote them
//   sync <inode>                      fsync or fdatasync, of a file or a folder
//   rename <from> <to>                rename, renameat, renameat2 without RENAME_EXCHANGE
//   exchange <a> <b>                  renameat2 with RENAME_EXCHANGE
//   link <from> <to>
//   unlink <path>
//   rmdir <path>
// Paths are absolute, with '%', tab and newline written as %25, %09 and %0A.

#include <cstddef>
#include <cstdint>

namespace tarnwick::faults {

class CallRecord {
 public:
  CallRecord(int fd, const char* kind);
  ~CallRecord();
  CallRecord(const CallRecord&) = delete;
  CallRecord& operator=(const CallRecord&) = delete;

  CallRecord& number(std::uint64_t value);
  CallRecord& path(const char* path);
  CallRecord& hex(const void* bytes, std::size_t size);

 private:
  void field();
  void digits(std::uint64_t value);
  void put(char c);
  void flush();

  int fd_;
  std::size_t used_ = 0;
  char buffer_[8192];
};

}  // namespace tarnwick::faults
