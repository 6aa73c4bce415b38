/*
 * Assembles one record line piece by piece. The constructor puts down the thread and the kind,
 * each chained call adds a tab and then its value, and the destructor ends the line and sends what
 * is still buffered, so the line is complete only once the object is gone.
 */
#include "support/faults/CallRecord.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace tarnwick::faults {

CallRecord::CallRecord(int fd, const char* kind) : fd_(fd) {
  digits(static_cast<std::uint64_t>(::syscall(SYS_gettid)));
  field();
  for (const char* c = kind; *c; ++c) put(*c);
}

CallRecord::~CallRecord() {
  put('\n');
  flush();
}

void CallRecord::field() { put('\t'); }

CallRecord& CallRecord::number(std::uint64_t value) {
  field();
  digits(value);
  return *this;
}

void CallRecord::digits(std::uint64_t value) {
  char reversed[24];
  int count = 0;
  // Digits come out lowest first, 305 as 5, 0, 3, and are put in reverse; the do-while gives zero
  // its one digit.
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) put(reversed[--count]);
}

CallRecord& CallRecord::path(const char* path) {
  field();
  static const char kDigits[] = "0123456789ABCDEF";
  for (const char* c = path; *c; ++c) {
    if (*c == '%' || *c == '\t' || *c == '\n') {
      put('%');
      // A tab, 0x09, becomes %09: high four bits first, then the low four.
      put(kDigits[static_cast<unsigned char>(*c) >> 4]);
      put(kDigits[static_cast<unsigned char>(*c) & 15]);
    } else {
      put(*c);
    }
  }
  return *this;
}

CallRecord& CallRecord::hex(const void* bytes, std::size_t size) {
  field();
  static const char kDigits[] = "0123456789abcdef";
  const auto* at = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < size; ++i) {
    put(kDigits[at[i] >> 4]);
    put(kDigits[at[i] & 15]);
  }
  return *this;
}

void CallRecord::put(char c) {
  if (used_ == sizeof buffer_) flush();
  buffer_[used_++] = c;
}

void CallRecord::flush() {
  // The caller's errno survives the write made here.
  const int saved = errno;
  std::size_t written = 0;
  while (written < used_) {
    const long n = ::syscall(SYS_write, fd_, buffer_ + written, used_ - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  used_ = 0;
  errno = saved;
}

}  // namespace tarnwick::faults
