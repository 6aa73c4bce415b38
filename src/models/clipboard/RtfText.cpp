/*
 * Extracts the plain text of an RTF document in one forward pass. A stack of groups carries the
 * destination, font and fallback count, and text is put out only while the current group's
 * destination is the text. Code-page bytes gather in a pending run that is decoded as a whole, so
 * whatever writes a character has to flush that run first to keep the order. Surrogate halves are
 * joined after decoding, in emitUnit(). Broken structure gives nullopt, while undecodable bytes
 * become replacement characters.
 */
#include "models/clipboard/RtfText.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "models/text/AsciiText.h"
#include "platform/Utf8Bytes.h"

namespace tarnwick {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;
constexpr int windowsLatin1 = 1252;
constexpr std::size_t maxControlWordLetters = 32;
// Ten digits stay far below the limit of a 64-bit integer, so adding up a parameter in
// controlWord() cannot overflow.
constexpr std::size_t maxParameterDigits = 10;

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F.
constexpr char16_t cp1252C1[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                   0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// The code page of a font character set; none for the ANSI, default and symbol sets, whose
// bytes are read in the document's code page.
std::optional<int> charsetCodePage(std::int64_t charset) {
  switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254:
    case 255: return 437;
    default: return std::nullopt;
  }
}

enum class Action {
  character,      // puts `value` into the text
  destination,    // the group is not part of the text
  fontTable,      // the group lists the fonts
  unicode,        // \uN
  fallbackCount,  // \ucN
  codePage,       // \ansicpgN
  characterSet,   // \ansi, \mac, \pc, \pca: the document's code page is `value`
  font,           // \fN
  defaultFont,    // \deffN
  fontCharset,    // \fcharsetN
  fontCodePage,   // \cpgN
  binary,         // \binN: N raw bytes follow
};

// `value` is a code point for the character action and a code page for characterSet; the other
// actions ignore it.
struct Word {
  Action action;
  char32_t value = 0;
};

// Built at the first call and shared afterwards. The keys are views of string literals, which live
// as long as the program.
const std::unordered_map<std::string_view, Word>& words() {
  static const std::unordered_map<std::string_view, Word> table = [] {
    std::unordered_map<std::string_view, Word> made{
        {"par", {Action::character, '\n'}},
        {"line", {Action::character, '\n'}},
        {"row", {Action::character, '\n'}},
        {"nestrow", {Action::character, '\n'}},
        {"sect", {Action::character, '\n'}},
        {"page", {Action::character, '\n'}},
        {"tab", {Action::character, '\t'}},
        {"cell", {Action::character, '\t'}},
        {"nestcell", {Action::character, '\t'}},
        {"emdash", {Action::character, 0x2014}},
        {"endash", {Action::character, 0x2013}},
        {"emspace", {Action::character, 0x2003}},
        {"enspace", {Action::character, 0x2002}},
        {"qmspace", {Action::character, 0x2005}},
        {"bullet", {Action::character, 0x2022}},
        {"lquote", {Action::character, 0x2018}},
        {"rquote", {Action::character, 0x2019}},
        {"ldblquote", {Action::character, 0x201C}},
        {"rdblquote", {Action::character, 0x201D}},
        {"zwj", {Action::character, 0x200D}},
        {"zwnj", {Action::character, 0x200C}},
        {"ltrmark", {Action::character, 0x200E}},
        {"rtlmark", {Action::character, 0x200F}},
        {"fonttbl", {Action::fontTable}},
        {"u", {Action::unicode}},
        {"uc", {Action::fallbackCount}},
        {"ansicpg", {Action::codePage}},
        {"ansi", {Action::characterSet, 1252}},
        {"mac", {Action::characterSet, 10000}},
        {"pc", {Action::characterSet, 437}},
        {"pca", {Action::characterSet, 850}},
        {"f", {Action::font}},
        {"deff", {Action::defaultFont}},
        {"fcharset", {Action::fontCharset}},
        {"cpg", {Action::fontCodePage}},
        {"bin", {Action::binary}},
    };
    for (std::string_view name : {"colortbl",
                                  "stylesheet",
                                  "info",
                                  "pict",
                                  "object",
                                  "objdata",
                                  "header",
                                  "headerl",
                                  "headerr",
                                  "headerf",
                                  "footer",
                                  "footerl",
                                  "footerr",
                                  "footerf",
                                  "footnote",
                                  "fldinst",
                                  "xe",
                                  "tc",
                                  "txe",
                                  "themedata",
                                  "colorschememapping",
                                  "datastore",
                                  "latentstyles",
                                  "listtable",
                                  "listoverridetable",
                                  "revtbl",
                                  "rsidtbl",
                                  "generator",
                                  "xmlnstbl",
                                  "filetbl",
                                  "pgdsctbl",
                                  "mmathPr",
                                  "nonshppict",
                                  "shpinst",
                                  "private",
                                  "userprops",
                                  "docvar",
                                  "expandedcolortbl",
                                  "annotation",
                                  "atnid",
                                  "atnauthor",
                                  "bkmkstart",
                                  "bkmkend"}) {
      made.emplace(name, Word{Action::destination});
    }
    return made;
  }();
  return table;
}

struct ConverterClose {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

// Code pages are byte tables (single, double or multi-byte). Some numbers name other encodings in
// the converter's aliases ("ibm-1215" is BOCU-1, a compression scheme whose single byte can stand
// for a character far away): those are no code page of a document, and their bytes are unreadable.
bool isCodePageTable(UConverter& converter) {
  switch (ucnv_getType(&converter)) {
    case UCNV_SBCS:
    case UCNV_DBCS:
    case UCNV_MBCS:
    case UCNV_LATIN_1:
    case UCNV_US_ASCII:
    case UCNV_EBCDIC_STATEFUL:
    case UCNV_UTF8:  // code page 65001
      return true;
    default: return false;
  }
}

// Tries the names in turn and returns the first that opens as a byte table. A null result makes
// decode() put out replacement characters.
Converter openConverter(int codePage) {
  std::vector<std::string> names;
  if (codePage == 10000) names.push_back("macintosh");
  if (codePage == 65001) names.push_back("UTF-8");
  names.push_back("windows-" + std::to_string(codePage));
  names.push_back("ibm-" + std::to_string(codePage));
  names.push_back("cp" + std::to_string(codePage));
  for (const auto& name : names) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.c_str(), &status));
    if (U_SUCCESS(status) && converter && isCodePageTable(*converter)) return converter;
  }
  return nullptr;
}

// Reads its input once: read() moves the text out and nothing is reset. The input is only a view
// and must outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view input) : input_(input) {}

  std::optional<std::string> read() {
    // The required prefix starts with a brace, so the first step of the loop opens a group. From
    // then on groups_ is never empty inside the loop, which group() relies on.
    if (input_.size() > RtfText::maxSize || !input_.starts_with("{\\rtf")) return std::nullopt;
    while (pos_ < input_.size()) {
      const char c = input_[pos_];
      if (c == '{') {
        if (groups_.size() == RtfText::maxDepth) return std::nullopt;
        endRun();
        // A copy of the parent's state, so a font, fallback count or destination set inside the
        // group ends at its closing brace.
        groups_.push_back(groups_.empty() ? Group{} : groups_.back());
        ++pos_;
      } else if (c == '}') {
        endRun();
        groups_.pop_back();
        ++pos_;
        // Closing the outermost group ends the document; input after it is ignored.
        if (groups_.empty()) {
          endText();
          return std::move(text_);
        }
      } else if (c == '\\') {
        ++pos_;
        if (!control()) return std::nullopt;
      } else {
        ++pos_;
        // Raw line breaks only lay out the source. They are neither text nor fallback characters.
        if (c != '\r' && c != '\n') character(static_cast<unsigned char>(c));
      }
    }
    return std::nullopt;  // the document's group never closed
  }

 private:
  enum class Destination { text, fontTable, skipped };

  struct Group {
    Destination destination = Destination::text;
    std::int64_t fallbackCount = 1;
    std::int64_t font = -1;  // none chosen: the default font
  };

  Group& group() { return groups_.back(); }
  bool inText() { return group().destination == Destination::text; }

  // A group boundary ends any run of \uN fallback characters and of code-page bytes.
  void endRun() {
    flushBytes();
    fallbackLeft_ = 0;
  }

  void endText() {
    flushBytes();
    // A high surrogate still waiting here can no longer find its partner.
    if (highSurrogate_) appendUtf8(text_, replacementCharacter);
    highSurrogate_ = 0;
  }

  // Whether the next character is one of the fallback characters that follow a \uN.
  bool skipsFallback() {
    // Asking uses up one fallback character, so callers ask once per character, and some call this
    // for that effect alone.
    if (fallbackLeft_ == 0) return false;
    --fallbackLeft_;
    return true;
  }

  void emit(char32_t c) {
    // The pending bytes came earlier in the document and have to reach the text first.
    flushBytes();
    emitUnit(c);
  }

  void emitUnit(char32_t c) {
    if (highSurrogate_) {
      const char32_t high = highSurrogate_;
      highSurrogate_ = 0;
      if (c >= 0xDC00 && c <= 0xDFFF) {
        appendUtf8(text_, 0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00));
        return;
      }
      appendUtf8(text_, replacementCharacter);
    }
    if (c >= 0xD800 && c <= 0xDBFF) {
      highSurrogate_ = c;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      appendUtf8(text_, replacementCharacter);
    } else {
      appendUtf8(text_, c);
    }
  }

  // One character of text, as written or as a literal control symbol.
  void character(unsigned char c) {
    // inText() is asked first, so characters outside the text use up no fallback count.
    if (!inText() || skipsFallback()) return;
    if (c >= 0x80) {
      byte(c);
    } else if (c == '\t' || c >= 0x20) {
      emit(c);
    }
  }

  // A byte in the current code page; consecutive bytes are decoded together (double-byte pages).
  void byte(unsigned char c) {
    const int page = currentCodePage();
    // A run is decoded in a single page, so bytes gathered for another page go out first.
    if (!pending_.empty() && page != pendingPage_) flushBytes();
    pendingPage_ = page;
    pending_.push_back(static_cast<char>(c));
  }

  int currentCodePage() {
    // A chosen font without a known page falls back to the document's page, not to the default
    // font's. The default font counts only while no font is chosen.
    if (group().font >= 0) {
      const auto found = fontPages_.find(group().font);
      if (found != fontPages_.end()) return found->second;
    } else if (defaultFont_) {
      const auto found = fontPages_.find(*defaultFont_);
      if (found != fontPages_.end()) return found->second;
    }
    return documentPage_;
  }

  void flushBytes() {
    if (pending_.empty()) return;
    std::u16string decoded;
    if (pendingPage_ == windowsLatin1) {
      for (const char b : pending_) {
        const auto value = static_cast<unsigned char>(b);
        // Byte 0x80 takes entry 0 of the table, 0x20AC, while 0xE9 lies outside the table's range
        // and stands for itself.
        decoded.push_back(value >= 0x80 && value < 0xA0 ? cp1252C1[value - 0x80] : char16_t{value});
      }
    } else {
      decoded = decode(pendingPage_, pending_);
    }
    pending_.clear();
    // Decoded units go straight to emitUnit(), since emit() would call back into this method.
    for (const char16_t unit : decoded) emitUnit(unit);
  }

  std::u16string decode(int page, const std::string& bytes) {
    auto& converter = converters_[page];
    if (!converter) converter = openConverter(page);
    if (!converter) return std::u16string(bytes.size(), char16_t{0xFFFD});
    // The converter is reused between runs and may still hold the state of the last one.
    ucnv_reset(converter.get());
    // Two units per byte and two to spare: 3 bytes get room for 8 units. A result that does not
    // fit sets a failing status and is replaced like any other failure, with one replacement
    // character per byte.
    std::u16string out(bytes.size() * 2 + 2, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(out.data()),
                                              static_cast<std::int32_t>(out.size()), bytes.data(),
                                              static_cast<std::int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) return std::u16string(bytes.size(), char16_t{0xFFFD});
    out.resize(static_cast<std::size_t>(length));
    return out;
  }

  // After a backslash: a control word or a control symbol.
  bool control() {
    if (pos_ >= input_.size()) return false;
    const char c = input_[pos_];
    if (isAsciiLetter(c)) return controlWord();
    ++pos_;
    switch (c) {
      case '\'': {
        if (pos_ + 2 > input_.size()) return false;
        const int high = hexDigitValue(input_[pos_]);
        const int low = hexDigitValue(input_[pos_ + 1]);
        if (high < 0 || low < 0) return false;
        pos_ += 2;
        // Values below 0x80 go through byte() as well, because an escaped byte can be the second
        // half of a double-byte character.
        if (inText() && !skipsFallback()) byte(static_cast<unsigned char>(high * 16 + low));
        return true;
      }
      case '\\':
      case '{':
      case '}': character(static_cast<unsigned char>(c)); return true;
      // Marks a group that readers may ignore if they do not know it. It is skipped here even when
      // the word that follows is in the table.
      case '*': group().destination = Destination::skipped; return true;
      default: break;
    }
    // Each remaining symbol counts as one fallback character, including those that put nothing
    // out.
    if (!inText() || skipsFallback()) return true;
    switch (c) {
      case '~': emit(0x00A0); break;
      case '_': emit(0x2011); break;
      // An escaped line break is a paragraph break. For "\r\n" only the first character is taken
      // here, and read() then drops the second.
      case '\r':
      case '\n': emit('\n'); break;
      default: break;  // optional hyphens, index entries, formulas
    }
    return true;
  }

  bool controlWord() {
    const std::size_t start = pos_;
    while (pos_ < input_.size() && isAsciiLetter(input_[pos_])) {
      if (pos_ - start == maxControlWordLetters) return false;
      ++pos_;
    }
    const std::string_view name = input_.substr(start, pos_ - start);
    std::optional<std::int64_t> parameter;
    // A minus is a sign only in front of a digit. In "\par-x" it ends the word and is read as
    // text.
    const bool negative = pos_ + 1 < input_.size() && input_[pos_] == '-' &&
                          isAsciiDigit(input_[pos_ + 1]);
    if (negative) ++pos_;
    if (pos_ < input_.size() && isAsciiDigit(input_[pos_])) {
      std::int64_t value = 0;
      const std::size_t digits = pos_;
      while (pos_ < input_.size() && isAsciiDigit(input_[pos_])) {
        if (pos_ - digits == maxParameterDigits) return false;
        value = value * 10 + (input_[pos_] - '0');
        ++pos_;
      }
      parameter = negative ? -value : value;
    }
    // One space only ends the control word; a second one would be text.
    if (pos_ < input_.size() && input_[pos_] == ' ') ++pos_;

    const auto found = words().find(name);
    if (found == words().end()) {
      // An unknown word still counts as one fallback character; the result does not matter here.
      if (inText()) skipsFallback();
      return true;
    }
    const Word word = found->second;
    // Handled before the destination is looked at, because raw bytes must be jumped over in
    // skipped groups too: a brace among them would otherwise open or close a group.
    if (word.action == Action::binary) {
      const std::int64_t size = parameter.value_or(0);
      // Compared with what is left of the input, so the position can never pass its end.
      if (size < 0 || static_cast<std::uint64_t>(size) > input_.size() - pos_) return false;
      pos_ += static_cast<std::size_t>(size);
      if (inText()) skipsFallback();
      return true;
    }
    // Only the words that describe fonts count here. The font names are ordinary characters, which
    // character() drops outside the text.
    if (group().destination == Destination::fontTable) {
      fontTableWord(word.action, parameter);
      return true;
    }
    if (!inText()) return true;
    textWord(word, parameter);
    return true;
  }

  // \fN picks the font that the following words describe, so "\f0\fcharset204" maps font 0 to page
  // 1251. A later word replaces an earlier page, but a character set without a page of its own
  // leaves it as it was.
  void fontTableWord(Action action, std::optional<std::int64_t> parameter) {
    if (action == Action::font && parameter) {
      tableFont_ = *parameter;
    } else if (action == Action::fontCharset && parameter && tableFont_) {
      if (const auto page = charsetCodePage(*parameter)) fontPages_[*tableFont_] = *page;
    } else if (action == Action::fontCodePage && parameter && tableFont_ && *parameter > 0) {
      fontPages_[*tableFont_] = static_cast<int>(std::min<std::int64_t>(*parameter, 65535));
    }
  }

  void textWord(const Word& word, std::optional<std::int64_t> parameter) {
    switch (word.action) {
      case Action::destination:
        flushBytes();
        group().destination = Destination::skipped;
        return;
      case Action::fontTable:
        flushBytes();
        group().destination = Destination::fontTable;
        // A new table must not describe the last font of an earlier one.
        tableFont_.reset();
        return;
      case Action::unicode: {
        if (skipsFallback() || !parameter) return;
        std::int64_t value = *parameter;
        // For example -3913 becomes 61623, which is 0xF0B7.
        if (value < 0) value += 0x10000;  // written as a signed 16-bit number
        emit(value >= 0 && value <= 0xFFFF ? static_cast<char32_t>(value) : replacementCharacter);
        fallbackLeft_ = group().fallbackCount;
        return;
      }
      case Action::fallbackCount:
        if (parameter && *parameter >= 0) group().fallbackCount = *parameter;
        return;
      default: break;
    }
    if (skipsFallback()) return;
    switch (word.action) {
      case Action::character: emit(word.value); break;
      case Action::codePage:
        flushBytes();
        if (parameter && *parameter > 0)
          documentPage_ = static_cast<int>(std::min<std::int64_t>(*parameter, 65535));
        break;
      case Action::characterSet:
        flushBytes();
        documentPage_ = static_cast<int>(word.value);
        break;
      case Action::font:
        flushBytes();
        if (parameter) group().font = *parameter;
        break;
      case Action::defaultFont:
        // Only noted here; its page is looked up when a byte arrives, so the font table may come
        // later.
        if (parameter) defaultFont_ = *parameter;
        break;
      default: break;
    }
  }

  std::string_view input_;
  std::size_t pos_ = 0;
  std::vector<Group> groups_;
  std::string text_;
  std::int64_t fallbackLeft_ = 0;
  // Zero means that none is waiting, as zero is no surrogate.
  char32_t highSurrogate_ = 0;
  std::string pending_;
  // The page of the bytes in pending_, with no meaning while that is empty.
  int pendingPage_ = windowsLatin1;
  int documentPage_ = windowsLatin1;
  std::optional<std::int64_t> defaultFont_;
  std::optional<std::int64_t> tableFont_;
  std::map<std::int64_t, int> fontPages_;
  // Opened when a page is first decoded and closed with the reader.
  std::map<int, Converter> converters_;
};

}  // namespace

std::optional<std::string> RtfText::plainText(std::string_view rtf) { return Reader(rtf).read(); }

}  // namespace tarnwick
