/*
 * Turns a key code and modifier flags into text by searching two constant tables: one for keys
 * with a separate Shift character, one for keys whose character is fixed. `usAnsiCharacters` is
 * the way in; it asks `characterFor` for a single code point and encodes that as UTF-8. No state
 * is kept between calls, so an earlier key press has no influence on the result.
 */
#include "platform/KeyLayout.h"

#include <array>
#include <optional>

#include "platform/EventFlags.h"
#include "platform/Utf8Bytes.h"

namespace tarnwick {

namespace {

// One row holds both characters, so a lookup needs no case arithmetic and covers digits and
// punctuation too, such as code 18 with `1` and `!`.
struct KeyText {
  std::uint16_t code;
  char32_t plain;
  char32_t shifted;
};

// Typing keys: the character without and with Shift.
constexpr std::array<KeyText, 48> kTypingKeys{{
    {0, U'a', U'A'},   {1, U's', U'S'},   {2, U'd', U'D'},   {3, U'f', U'F'},   {4, U'h', U'H'},
    {5, U'g', U'G'},   {6, U'z', U'Z'},   {7, U'x', U'X'},   {8, U'c', U'C'},   {9, U'v', U'V'},
    {11, U'b', U'B'},  {12, U'q', U'Q'},  {13, U'w', U'W'},  {14, U'e', U'E'},  {15, U'r', U'R'},
    {16, U'y', U'Y'},  {17, U't', U'T'},  {18, U'1', U'!'},  {19, U'2', U'@'},  {20, U'3', U'#'},
    {21, U'4', U'$'},  {22, U'6', U'^'},  {23, U'5', U'%'},  {24, U'=', U'+'},  {25, U'9', U'('},
    {26, U'7', U'&'},  {27, U'-', U'_'},  {28, U'8', U'*'},  {29, U'0', U')'},  {30, U']', U'}'},
    {31, U'o', U'O'},  {32, U'u', U'U'},  {33, U'[', U'{'},  {34, U'i', U'I'},  {35, U'p', U'P'},
    {37, U'l', U'L'},  {38, U'j', U'J'},  {39, U'\'', U'"'}, {40, U'k', U'K'},  {41, U';', U':'},
    {42, U'\\', U'|'}, {43, U',', U'<'},  {44, U'/', U'?'},  {45, U'n', U'N'},  {46, U'm', U'M'},
    {47, U'.', U'>'},  {49, U' ', U' '},  {50, U'`', U'~'},
}};

// Keys whose character does not change with Shift.
constexpr std::array<std::pair<std::uint16_t, char32_t>, 48> kFixedKeys{{
    {36, U'\r'},     {48, U'\t'},     {51, U'\x7f'},   {53, U'\x1b'},   {76, U'\x03'},
    {65, U'.'},      {67, U'*'},      {69, U'+'},      {71, U'\uF739'}, {75, U'/'},
    {78, U'-'},      {81, U'='},      {82, U'0'},      {83, U'1'},      {84, U'2'},
    {85, U'3'},      {86, U'4'},      {87, U'5'},      {88, U'6'},      {89, U'7'},
    {91, U'8'},      {92, U'9'},      {123, U'\uF702'}, {124, U'\uF703'}, {125, U'\uF701'},
    {126, U'\uF700'}, {114, U'\uF746'}, {115, U'\uF729'}, {116, U'\uF72C'}, {117, U'\uF728'},
    {119, U'\uF72B'}, {121, U'\uF72D'}, {122, U'\uF704'}, {120, U'\uF705'}, {99, U'\uF706'},
    {118, U'\uF707'}, {96, U'\uF708'}, {97, U'\uF709'},  {98, U'\uF70A'},  {100, U'\uF70B'},
    {101, U'\uF70C'}, {109, U'\uF70D'}, {103, U'\uF70E'}, {111, U'\uF70F'}, {105, U'\uF710'},
    {107, U'\uF711'}, {113, U'\uF712'}, {106, U'\uF713'},
}};

// No code stands in both tables, so the order of the two searches does not change the answer.
std::optional<char32_t> characterFor(std::uint16_t keyCode, std::uint64_t flags) {
  const bool shift = (flags & EventFlag::shift) != 0;
  const bool capsLock = (flags & EventFlag::capsLock) != 0;
  for (const auto& key : kTypingKeys) {
    if (key.code != keyCode) continue;
    // Caps lock must leave digits and punctuation alone: with it on and Shift up, code 0 gives `A`
    // but code 18 still gives `1`.
    const bool isLetter = key.plain >= U'a' && key.plain <= U'z';
    // On a Mac, caps lock with Shift still gives capitals.
    const bool upper = shift || (capsLock && isLetter);
    return upper ? key.shifted : key.plain;
  }
  for (const auto& [code, character] : kFixedKeys) {
    if (code == keyCode) return character;
  }
  // Codes in neither table, such as 10, give nothing, which the caller turns into an empty string.
  return std::nullopt;
}

}  // namespace

std::string usAnsiCharacters(std::uint16_t keyCode, std::uint64_t flags) {
  std::string text;
  if (auto c = characterFor(keyCode, flags)) appendUtf8(text, *c);
  return text;
}

}  // namespace tarnwick
