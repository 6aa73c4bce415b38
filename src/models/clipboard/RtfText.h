#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// The characters of a rich-text (RTF) document, as a text view would show them.
namespace RtfText {

// Larger documents and deeper nesting of groups are refused rather than read.
inline constexpr std::size_t maxSize = std::size_t{8} << 20;
inline constexpr std::size_t maxDepth = 256;

// The document's text in UTF-8: paragraph, line, row, section and page breaks become line feeds,
// tabs and table cells tabs; font tables, colours, styles, document information, pictures,
// objects, headers, footers, field instructions and every ignorable ("\*") destination are left
// out. Bytes written as \'hh are read in the code page of the current font (its character set),
// else of the document (\ansicpg; Windows-1252 when unnamed); \uN characters replace the \ucN
// fallback characters that follow them. None when the data is not a complete document: it must
// begin with "{\rtf" and close its first group, with well-formed control words and hex bytes.
std::optional<std::string> plainText(std::string_view rtf);

}  // namespace RtfText
}  // namespace tarnwick
