/*
 * Reports the parameterized test instantiations in a source tree that pass fewer than four macro
 * arguments. checkTests gathers and sorts the files, then hands the text of each to
 * unnamedInstantiations. That blanks comments and literals through codeOnly, looks for the two
 * macro names in what is left and has argumentCount split each call at its top-level commas.
 * Blanking must keep every offset and newline, since line numbers are counted in the blanked copy.
 */
#include "TestNameCheck.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <sstream>

namespace tarnwick::testnames {

namespace fs = std::filesystem;

namespace {

// Neither name contains the other, so one call cannot be found under both and reported twice.
constexpr std::array kInstantiations = {std::string_view("INSTANTIATE_TEST_SUITE_P"),
                                        std::string_view("INSTANTIATE_TEST_CASE_P")};
// Prefix, suite and parameter generator come first, so a count of three means the name generator
// is absent.
constexpr std::size_t kNameGeneratorArgument = 4;

// The cast matters: std::isalnum is undefined for negative values, which bytes outside ASCII give
// where char is signed.
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The identifier that ends just before `end`, such as a literal's prefix (u8, L, R).
std::string_view identifierBefore(std::string_view text, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && isIdentifierChar(text[start - 1])) --start;
  return text.substr(start, end - start);
}

bool isLiteralPrefix(std::string_view word) {
  return word == "u8" || word == "u" || word == "U" || word == "L";
}

bool isRawLiteralPrefix(std::string_view word) {
  // "u8R" passes because "u8" is left once the R is cut off; an identifier such as "FOOR" fails
  // because "FOO" is no prefix.
  return word.ends_with('R') && (word.size() == 1 || isLiteralPrefix(word.substr(0, word.size() - 1)));
}

// `source` with comments and string and character literals turned into spaces, newlines kept,
// so that what is left is code at the same offsets and lines.
std::string codeOnly(std::string_view source) {
  std::string code(source);
  auto blank = [&code](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < code.size(); ++i) {
      if (code[i] != '\n') code[i] = ' ';
    }
  };
  std::size_t i = 0;
  while (i < source.size()) {
    const char c = source[i];
    const char next = i + 1 < source.size() ? source[i + 1] : '\0';
    std::size_t end = i + 1;
    if (c == '/' && next == '/') {
      // On a last line without a newline, find gives npos and std::min turns that into the end of
      // the source.
      end = std::min(source.find('\n', i), source.size());
    } else if (c == '/' && next == '*') {
      const std::size_t close = source.find("*/", i + 2);
      end = close == std::string_view::npos ? source.size() : close + 2;
    } else if (c == '"' && isRawLiteralPrefix(identifierBefore(source, i))) {
      // R"delimiter( ... )delimiter"
      const std::size_t open = source.find('(', i);
      end = source.size();
      if (open != std::string_view::npos) {
        // For R"x(...)x" this builds )x", so quotes and parentheses inside the literal do not end
        // it.
        std::string closing(1, ')');
        closing.append(source.substr(i + 1, open - i - 1));
        closing.push_back('"');
        const std::size_t close = source.find(closing, open);
        if (close != std::string_view::npos) end = close + closing.size();
      }
    } else if (c == '"' || (c == '\'' && !(i > 0 && isIdentifierChar(source[i - 1]) &&
                                           !isLiteralPrefix(identifierBefore(source, i))))) {
      // A literal; a quote after a digit is a digit separator (1'000).
      end = i + 1;
      while (end < source.size() && source[end] != c && source[end] != '\n') {
        // A backslash takes the next character with it, so \" does not close the literal; this can
        // step past the end, which the std::min below corrects.
        end += source[end] == '\\' ? 2 : 1;
      }
      end = std::min(end + 1, source.size());
    } else {
      ++i;
      continue;
    }
    blank(i, end);
    i = end;
  }
  return code;
}

// The number of top-level arguments of the call whose '(' is at `open`.
std::size_t argumentCount(std::string_view code, std::size_t open) {
  int depth = 0;
  std::size_t commas = 0;
  for (std::size_t i = open; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') {
      // Depth is back at 0 at the call's own closing parenthesis. "(A, T, V(1, 2))" has two commas
      // at depth 1, hence three arguments.
      if (--depth == 0) return commas + 1;
    }
    if (c == ',' && depth == 1) ++commas;
  }
  return commas + 1;
}

}  // namespace

std::string Unnamed::message() const {
  return file + ":" + std::to_string(line) + ": INSTANTIATE_TEST_SUITE_P without a name generator";
}

std::vector<int> unnamedInstantiations(std::string_view source) {
  const std::string code = codeOnly(source);
  std::vector<std::size_t> starts;
  for (std::string_view macro : kInstantiations) {
    for (std::size_t at = code.find(macro); at != std::string::npos;
         at = code.find(macro, at + macro.size())) {
      // Skips a longer identifier that merely ends in the macro's name.
      if (at > 0 && isIdentifierChar(code[at - 1])) continue;
      std::size_t open = at + macro.size();
      while (open < code.size() && std::isspace(static_cast<unsigned char>(code[open]))) ++open;
      if (open >= code.size() || code[open] != '(') continue;  // the name alone, not a call
      if (argumentCount(code, open) < kNameGeneratorArgument) starts.push_back(at);
    }
  }
  // The macros are searched one after the other, so offsets are in source order only after this
  // sort.
  std::sort(starts.begin(), starts.end());
  std::vector<int> lines;
  for (std::size_t at : starts) {
    lines.push_back(1 + static_cast<int>(std::count(code.begin(), code.begin() + at, '\n')));
  }
  return lines;
}

NameReport checkTests(const fs::path& root) {
  NameReport report;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root / "tests")) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")) {
      files.push_back(entry.path());
    }
  }
  // Directory iteration has no specified order; sorting makes the report the same on every run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    ++report.filesChecked;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    for (int line : unnamedInstantiations(text.str())) {
      report.unnamed.push_back({file.lexically_relative(root).generic_string(), line});
    }
  }
  return report;
}

}  // namespace tarnwick::testnames
