#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "models/text/FoldedText.h"

namespace tarnwick {

// How well a typed query matches one window of the switcher, by its title and its application's
// name. Texts are compared folded (letter case, diacritics and character width ignored), in whole
// user-perceived characters.
namespace SwitcherSearch {

// The sum over the query's words of each word's better score against the title or the
// application name: 5 equal, 4 prefix, 3 prefix of a word, 2 contained anywhere, 1 prefix of the
// initials (words of two or more characters only). None when some word matches neither; 0 for a
// query without words.
std::optional<std::int64_t> score(std::string_view query, std::string_view title,
                                  std::string_view app);

struct Subject;

// A query folded and split into words once, for scoring a whole window list on each keystroke.
class Query {
 public:
  explicit Query(std::string_view text);
  struct Prepared;

 private:
  friend std::optional<std::int64_t> score(const Query&, std::string_view, std::string_view);
  friend std::optional<std::int64_t> score(const Query&, const Subject&);
  std::shared_ptr<const Prepared> prepared_;
};

// The same score as above, for a prepared query.
std::optional<std::int64_t> score(const Query& query, std::string_view title, std::string_view app);

// One window's title and application name folded once, so that a list is folded when it arrives
// rather than on every keystroke. Windows of one application share its folded name.
struct Subject {
  FoldedText title;
  std::shared_ptr<const FoldedText> app;

  Subject(std::string_view title, std::shared_ptr<const FoldedText> app)
      : title(foldText(title)), app(std::move(app)) {}
};

// The same score as above, for a prepared query and a folded window.
std::optional<std::int64_t> score(const Query& query, const Subject& subject);

}  // namespace SwitcherSearch
}  // namespace tarnwick
