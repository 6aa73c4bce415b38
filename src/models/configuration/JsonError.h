#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace tarnwick {

// A stored document that does not have the form its record requires. `path` locates the
// offending value from the root ("rules[2].input.key"); it is empty for the root itself.
class JsonError : public std::exception {
 public:
  explicit JsonError(std::string reason);

  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }
  const char* what() const noexcept override { return text_.c_str(); }

  // Used while the error travels outwards through the enclosing values.
  void prependMember(std::string_view name);
  void prependIndex(std::size_t index);

 private:
  void prependSegment(const std::string& segment);

  std::string path_;
  std::string reason_;
  std::string text_;
};

// The records' JSON forms are read from a JsonValue and written to a JsonWriter
// (models/configuration/Json.h); headers only need the names.
class JsonValue;
class JsonWriter;

}  // namespace tarnwick
