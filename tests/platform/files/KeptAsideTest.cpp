#include "platform/files/KeptAside.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "support/TemporaryFolder.h"
#include "support/faults/SystemFaults.h"

namespace tarnwick::files {
namespace {

namespace fs = std::filesystem;

// A stretch of a file written with data; the rest of the file is a hole.
struct Written {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// The byte a test file holds at `offset` of a written stretch.
char byteAt(std::uint64_t offset) { return static_cast<char>('a' + offset % 23); }

// The bytes of a written stretch from `offset` of the file, `length` of them.
std::string bytesAt(std::uint64_t offset, std::uint64_t length) {
  std::string bytes(length, '\0');
  for (std::uint64_t at = 0; at < length; ++at) bytes[at] = byteAt(offset + at);
  return bytes;
}

void makeFile(const fs::path& path, std::uint64_t size, const std::vector<Written>& data) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Written in blocks of one pattern: byteAt repeats every 23 bytes.
    const std::string block = bytesAt(0, 23 * 4096);
    for (const Written& stretch : data) {
      out.seekp(static_cast<std::streamoff>(stretch.offset));
      const std::string first = bytesAt(stretch.offset, 23 - stretch.offset % 23);
      std::uint64_t left = stretch.length;
      out.write(first.data(),
                static_cast<std::streamsize>(std::min<std::uint64_t>(left, first.size())));
      left -= std::min<std::uint64_t>(left, first.size());
      while (left > 0) {
        const std::uint64_t now = std::min<std::uint64_t>(left, block.size());
        out.write(block.data(), static_cast<std::streamsize>(now));
        left -= now;
      }
    }
  }
  fs::resize_file(path, size);
}

// Whether `path` is `size` bytes long and holds the written stretches: each one's first and
// last pieces, which a copy that lost or moved bytes does not hold.
bool holds(const fs::path& path, std::uint64_t size, const std::vector<Written>& data) {
  if (fs::file_size(path) != size) return false;
  std::ifstream in(path, std::ios::binary);
  const auto holdsAt = [&](std::uint64_t offset, std::uint64_t length) {
    std::string bytes(length, '\0');
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(bytes.data(), static_cast<std::streamsize>(length));
    return bytes == bytesAt(offset, length);
  };
  constexpr std::uint64_t kPiece = 64 * 1024;
  for (const Written& stretch : data) {
    const std::uint64_t piece = std::min(stretch.length, kPiece);
    if (!holdsAt(stretch.offset, piece) ||
        !holdsAt(stretch.offset + stretch.length - piece, piece)) {
      return false;
    }
  }
  return true;
}

struct stat statOf(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info;
}

enum class Kept { copied, linked, not_ };

// A file is kept whatever its size and shape, in the cheapest way that keeps every byte: copied
// (holes left holes) while it holds no more data than a copy may take and the disk has room,
// else by a second link to it; when neither can be made, it is not kept, and nothing is left
// behind.
TEST(KeptAsideTest, AFileIsKeptByACopyOrElseALinkAndNeverAtTheCostOfTheDisk) {
  constexpr std::uint64_t kMiB = 1u << 20;
  const std::uint64_t overALimit = kMostCopied + kMiB;
  struct Case {
    const char* name;
    std::uint64_t size;
    std::vector<Written> data;
    std::string rules;  // "%" stands for the folder
    Kept kept;
    int error = 0;
  };
  const Case cases[] = {
      {"a small file", 300, {{0, 300}}, "", Kept::copied},
      {"a sparse file of 4 GiB", 4096 * kMiB, {{0, 300}, {2048 * kMiB, 5000}}, "", Kept::copied},
      {"more data than a copy takes", overALimit, {{0, overALimit}}, "", Kept::linked},
      {"a small file no link can be made to", 300, {{0, 300}}, "link:*:*:EPERM", Kept::copied},
      {"more data than a copy takes, and no link",
       overALimit,
       {{0, overALimit}},
       "link:*:*:EPERM",
       Kept::not_,
       EPERM},
      // The copy's flush, then the folder's.
      {"a folder flush that fails", 300, {{0, 300}}, "fsync:%:2:EIO", Kept::not_, EIO},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const test_support::TemporaryFolder folder{"kept-aside"};
    const fs::path file = folder.path() / "settings.ini";
    makeFile(file, test.size, test.data);
    const struct stat original = statOf(file);

    std::string rules = test.rules;
    if (const auto at = rules.find('%'); at != std::string::npos) {
      rules.replace(at, 1, folder.path().string());
    }
    errno = 0;
    std::optional<KeptCopy> kept;
    {
      const test_support::FaultRules faults(rules);
      kept = keepCopyAside(file, "unreadable");
    }
    const fs::path name = keptAsideName(file, "unreadable", 1);
    if (test.kept == Kept::not_) {
      EXPECT_FALSE(kept);
      EXPECT_EQ(errno, test.error);
      if (test.error != EIO) {
        EXPECT_FALSE(fs::exists(name));
      }
      std::size_t names = 0;
      for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++names;
      EXPECT_EQ(names, test.error == EIO ? 2u : 1u) << "no temporary file left";
      continue;
    }
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->name, name);
    const struct stat copy = statOf(name);
    EXPECT_EQ(copy.st_ino == original.st_ino, test.kept == Kept::linked);
    EXPECT_TRUE(holds(name, test.size, test.data));
    if (test.kept == Kept::copied) {
      EXPECT_EQ(copy.st_mode & 0777, 0600u) << "the owner's alone";
      EXPECT_LE(copy.st_blocks, original.st_blocks + 64) << "no more of the disk than the data";
    }
    EXPECT_EQ(kept->stamp, FileStamp::of(statOf(file))) << "the file as it is once kept";
    EXPECT_EQ(keepCopyAside(file, "unreadable")->name, name) << "kept once";
  }
}

}  // namespace
}  // namespace tarnwick::files
