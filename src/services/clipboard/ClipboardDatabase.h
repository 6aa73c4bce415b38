#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/clipboard/ClipboardEntry.h"
#include "models/clipboard/ClipboardPayload.h"
#include "platform/Images.h"
#include "services/clipboard/Sqlite.h"

namespace tarnwick {

// The store of the clipboard history: one SQLite file with one table, `clips`, a row per
// distinct copy (told apart by the SHA-256 digest of its stored payload). Pinned rows are never
// trimmed. Used from one serial queue only; every call completes or throws.
class ClipboardDatabase {
 public:
  class Failure : public std::exception {
   public:
    enum class Kind { database, missingItem };

    explicit Failure(Kind kind, std::string detail = {});
    Kind kind() const { return kind_; }
    const char* what() const noexcept override { return text_.c_str(); }

   private:
    Kind kind_;
    std::string text_;
  };

  // The file holds no database of this form: SQLite found it damaged (while opening or at any
  // later call), or it is something else, or its table has another shape. Using it again will
  // never work.
  class Unreadable : public Failure {
   public:
    explicit Unreadable(std::string detail) : Failure(Kind::database, std::move(detail)) {}
  };

  // Where the application with a bundle identifier is installed (the path of its bundle), none
  // when there is no such application. The workspace answers this.
  using ApplicationLocator =
      std::function<std::optional<std::string>(const std::string& bundleIdentifier)>;

  static constexpr std::int64_t maxLimit = 500;
  static constexpr std::int64_t byteBudget = std::int64_t{64} << 20;
  static constexpr std::size_t titleCharacters = 65536;
  static constexpr int thumbnailPixels = 80;

  // One row as stored, but for its digest, which is the payload's.
  struct StoredRow {
    std::int64_t id = 0;
    Data payload{};
    std::string title{};
    std::string kind{};
    std::string source{};
    std::optional<Data> thumbnail{};
    bool pinned = false;
    std::int64_t recency = 0;
  };
  // The next row to carry; none after the last.
  using RowSource = std::function<std::optional<StoredRow>()>;

  // Creates the file's folder (new folders owner-only, 0700) and the file (0600) when missing,
  // opens it and prepares the table. Throws std::filesystem::filesystem_error when the folder
  // cannot be made, Unreadable when the file is not such a database, Failure database when it
  // cannot be opened for any other reason; an existing file is then left exactly as it was.
  ClipboardDatabase(const std::filesystem::path& file, Images& images,
                    ApplicationLocator locateApplication = {});

  // Inserts the payload, or makes the row with the same stored bytes the most recent with this
  // source, then trims; all in one transaction. Throws ClipboardPayload::CodingError when the
  // payload cannot be stored, before anything is written.
  void save(const ClipboardPayload& payload, const std::string& source, std::int64_t limit);
  // Deletes the unpinned rows beyond the newest `limit` (clamped to 1...500) or beyond 64 MiB of
  // payloads, newest first.
  void trim(std::int64_t limit);
  // Every row, pinned first, each group newest first.
  std::vector<ClipboardEntry> entries();
  // One row's payload; Failure missingItem when there is none. Throws ClipboardPayload::CodingError
  // when the stored bytes do not decode.
  ClipboardPayload payload(std::int64_t id);
  // Sets or clears the pin, then trims; one transaction.
  void pin(std::int64_t id, bool value, std::int64_t limit);
  // Makes the row the most recent. An unknown id changes nothing.
  void touch(std::int64_t id);
  // Deletes the row. An unknown id changes nothing.
  void remove(std::int64_t id);
  // Deletes every row, or every unpinned row.
  void clear(bool includingPinned);

  // At most how many rows, and rows of how many payload and thumbnail bytes (a single row may pass
  // it alone), `carry` commits at a time: no commit grows with the earlier file, so that the
  // work between two of its rows stays small however many there are.
  static constexpr std::size_t carriedRowsPerCommit = 128;
  static constexpr std::size_t carriedBytesPerCommit = std::size_t{1} << 20;

  // Puts the rows of an earlier file into this one as they were there (id, pin and recency
  // included; the digest made anew from the payload, and an image's thumbnail when it has none),
  // in transactions of at most carriedRowsPerCommit rows and carriedBytesPerCommit bytes. A row
  // whose payload or id is there already is left out. New rows get ids above `highestId`, so that
  // an id the earlier file gave out never names another copy; the last transaction says so. Throws
  // Failure database (or what `next` throws), leaving the rows the transactions before committed.
  void carry(const RowSource& next, std::int64_t highestId);
  // Adds the rows of an earlier file whose payload is not here, as older than every row here,
  // in their order and with their pins, under new ids above `highestId` and every id here; all in
  // one transaction. For rows that waited in a rebuilt file while this history began anew.
  void carryOlder(const RowSource& next, std::int64_t highestId);
  // The highest id this file gave out: its sequence, or its highest row's id.
  std::int64_t highestIdGivenOut();

 private:
  void trimRows(std::int64_t limit);
  // A carried image row without a thumbnail gets one made from its payload.
  std::optional<Data> thumbnailOf(const StoredRow& row);
  void insertCarried(const StoredRow& row, bool keepingId);

  std::unique_ptr<SqliteConnection> db_;
  Images& images_;
  ApplicationLocator locateApplication_;
};

}  // namespace tarnwick
