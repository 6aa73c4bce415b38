/*
 * Checks the stored form of a clipboard payload and what is derived from it. A payload is a list
 * of items, each a list of formats with a type and bytes; encode writes it as a binary property
 * list and decode reads it back or throws CodingError. The tests hold encode to the same bytes for
 * the same payload and feed decode both lists it did not write and malformed ones. The rest check
 * the plain text, kind, title and image taken from the formats.
 */
#include "models/clipboard/ClipboardPayload.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <functional>
#include <string>

namespace tarnwick {
namespace {

using Format = ClipboardPayload::Format;

// Takes a view and not a C string, so data with zero bytes in it keeps its full length.
Data bytes(std::string_view text) { return Data(text.begin(), text.end()); }
Format format(std::string_view type, std::string_view data) {
  return Format{std::string(type), bytes(data)};
}

namespace type = PasteboardType;

// A binary property list written by another encoder, by hand: the root dictionary's "items"
// holds two items, the first with a text format whose keys come data first, the second with
// PNG bytes and empty TIFF data.
const Data handBuilt = {
    'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xD1, 0x01, 0x02,  // 0: dictionary of 1: key 1, value 2
    0x55, 'i', 't', 'e', 'm', 's',                             // 1: "items"
    0xA2, 0x03, 0x09,                                          // 2: array of objects 3 and 9
    0xA1, 0x04,                                                // 3: array of object 4
    0xD2, 0x05, 0x06, 0x07, 0x08,           // 4: dictionary: "data" = 7, "type" = 8
    0x54, 'd', 'a', 't', 'a',               // 5: "data"
    0x54, 't', 'y', 'p', 'e',               // 6: "type"
    0x46, 'H', 'i', ' ', 0xE2, 0x82, 0xAC,  // 7: 6 bytes of data, "Hi €"
    0x5F, 0x10, 0x16, 'p', 'u', 'b', 'l', 'i', 'c', '.', 'u', 't', 'f', '8', '-', 'p', 'l', 'a',
    'i', 'n', '-', 't', 'e', 'x', 't',  // 8: 22-character string
    0xA2, 0x0A, 0x0D,                   // 9: array of objects 10 and 13
    0xD2, 0x06, 0x05, 0x0B, 0x0C,       // 10: dictionary: "type" = 11, "data" = 12
    0x5A, 'p', 'u', 'b', 'l', 'i', 'c', '.', 'p', 'n', 'g',  // 11: "public.png"
    0x44, 0x89, 'P', 'N', 'G',                               // 12: 4 bytes of data
    0xD2, 0x06, 0x05, 0x0E, 0x0F,  // 13: dictionary: "type" = 14, "data" = 15
    0x5B, 'p', 'u', 'b', 'l', 'i', 'c', '.', 't', 'i', 'f', 'f',  // 14: "public.tiff"
    0x40,                                                         // 15: empty data
    // offsets of the 16 objects
    0x08, 0x0B, 0x11, 0x14, 0x16, 0x1B, 0x20, 0x25, 0x2C, 0x45, 0x48, 0x4D, 0x58, 0x5D, 0x62, 0x6E,
    // trailer: 1-byte offsets and references, 16 objects, top object 0, offset table at 111
    0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    111};

// Object 3 is an item with one format and object 9 an item with two. Object 4 names "data" before
// "type" while objects 10 and 13 do the reverse, so decode must find the members by key and not by
// position. Empty data must survive as a format.
TEST(ClipboardPayloadTest, ReadsAPropertyListOfAnotherEncoder) {
  const ClipboardPayload expected{{
      {format(type::string, "Hi €")},
      {Format{"public.png", Data{0x89, 'P', 'N', 'G'}}, Format{"public.tiff", Data{}}},
  }};
  EXPECT_EQ(ClipboardPayload::decode(handBuilt), expected);
}

TEST(ClipboardPayloadTest, StoredFormRoundTripsToTheSameBytes) {
  // The explicit length 3 keeps the zero byte, where a plain literal would end at it. The last
  // payload has 70000 bytes, a length that does not fit in two bytes.
  const ClipboardPayload cases[] = {
      {},
      {{{format(type::string, "Hello")}}},
      {{{format(type::string, std::string_view("a\0b", 3)), format(type::html, "<b>a</b>")},
        {Format{"public.png", Data{0, 1, 2, 0xFF}}},
        {Format{"com.example.zoë", Data{}}}}},
      {{{Format{"public.tiff", Data(70000, 0xAB)}}}},
  };
  for (const auto& payload : cases) {
    const Data stored = payload.encode();
    // An assertion that stops the test, because decoding bytes without this header would only add
    // noise.
    ASSERT_EQ(std::string_view(reinterpret_cast<const char*>(stored.data()), 8), "bplist00");
    const ClipboardPayload decoded = ClipboardPayload::decode(stored);
    EXPECT_EQ(decoded, payload);
    EXPECT_EQ(payload.encode(), stored) << "the same payload gives the same bytes";
    // Decoding must lose nothing that encode uses, the order of items and formats included.
    EXPECT_EQ(decoded.encode(), stored);
  }
  EXPECT_EQ(ClipboardPayload::decode(handBuilt).encode(),
            ClipboardPayload::decode(handBuilt).encode());
}

// Equal data in several formats, the case where a writer that shares objects by their address
// would give different bytes from one call to the next. Other allocations in between move the
// data around, as a long-running program's do.
TEST(ClipboardPayloadTest, EqualDataInSeveralFormatsGivesTheSameBytesEveryTime) {
  ClipboardPayload payload;
  // 512 equal blocks of 40 bytes give a writer many chances to merge some of them and not others.
  for (int i = 0; i < 256; ++i) {
    payload.items.push_back(
        {Format{"public.png", Data(40, 0x5A)}, Format{"public.tiff", Data(40, 0x5A)}});
  }
  const Data first = payload.encode();
  std::vector<Data> churn;
  for (int round = 0; round < 200; ++round) {
    // Sizes run from 1 to 97: round 1 gives 8 and round 14 gives 98 % 97 + 1 = 2. The blocks stay
    // in churn, so their memory is not free for the next copy.
    churn.emplace_back(static_cast<std::size_t>(round * 7 % 97 + 1), 0);
    // The copy holds equal bytes in other allocations, so only the values may influence the
    // result.
    const ClipboardPayload copy = payload;
    ASSERT_EQ(copy.encode(), first) << "round " << round;
  }
  EXPECT_EQ(ClipboardPayload::decode(first), payload);
}

// A type outside ASCII is stored as UTF-16, which other readers expect.
TEST(ClipboardPayloadTest, StoresTheExactBinaryPropertyList) {
  const ClipboardPayload payload{{{Format{"zoë", Data{'h', 'i'}}}}};
  const Data expected = {
      'b', 'p', 'l', 'i', 's', 't', '0', '0', 0x54, 't', 'y', 'p', 'e',  // 0: "type"
      0x63, 0, 'z', 0, 'o', 0, 0xEB,                                     // 1: "zoë" in UTF-16
      0x54, 'd', 'a', 't', 'a',                                          // 2: "data"
      0x42, 'h', 'i',                                                    // 3: 2 bytes of data
      0xD2, 0x00, 0x02, 0x01, 0x03,   // 4: dictionary: "type" = 1, "data" = 3
      0xA1, 0x04,                     // 5: array of object 4
      0x55, 'i', 't', 'e', 'm', 's',  // 6: "items"
      0xA1, 0x05,                     // 7: array of object 5
      0xD1, 0x06, 0x07,               // 8: dictionary: "items" = 7
      // offsets of the 9 objects
      0x08, 0x0D, 0x14, 0x19, 0x1C, 0x21, 0x23, 0x29, 0x2B,
      // trailer: 1-byte offsets and references, 9 objects, top object 8, offset table at 46
      0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0,
      46};
  // This fixes the order of the objects and of the dictionary keys too. A writer that changed
  // either could still pass the round trips above, but would no longer match data stored earlier
  // byte for byte.
  EXPECT_EQ(payload.encode(), expected);
  EXPECT_EQ(ClipboardPayload::decode(expected), payload);
}

TEST(ClipboardPayloadTest, TypesThatCannotBeStoredAreRefused) {
  // The length 11 keeps the zero byte inside the first type. The second ends in a lone 0xE9 byte,
  // which is not valid UTF-8. encode must throw for both instead of storing a shortened or altered
  // type.
  for (const std::string& bad : {std::string("public\0text", 11), std::string("caf\xe9")}) {
    const ClipboardPayload payload{{{Format{bad, bytes("x")}}}};
    EXPECT_THROW(payload.encode(), ClipboardPayload::CodingError);
  }
}

// Lets a unique_ptr<void> own a node, since plist_t is a plain void pointer. plist_free releases
// the children as well, so only the root may be owned this way.
struct PlistDelete {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};

// Takes ownership of root and frees the whole tree on return, so a caller must not use the node
// again.
Data binary(plist_t root) {
  std::unique_ptr<void, PlistDelete> owned(root);
  char* out = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(root, &out, &length);
  Data data(out, out + length);
  // The buffer belongs to the library and has to go back through its own function; the bytes were
  // copied just before.
  plist_to_bin_free(out);
  return data;
}

// The dictionary takes over each value, so a nested call builds a tree with one owner and no
// member may be freed or used in a second place.
plist_t dictionary(std::initializer_list<std::pair<const char*, plist_t>> members) {
  plist_t dict = plist_new_dict();
  for (const auto& [key, value] : members) plist_dict_set_item(dict, key, value);
  return dict;
}

// Takes over its elements in the same way as dictionary does its values.
plist_t array(std::initializer_list<plist_t> elements) {
  plist_t list = plist_new_array();
  for (plist_t element : elements) plist_array_append_item(list, element);
  return list;
}

plist_t data(std::string_view text) { return plist_new_data(text.data(), text.size()); }

TEST(ClipboardPayloadTest, OtherShapesDoNotDecode) {
  const std::pair<const char*, std::function<Data()>> cases[] = {
      {"empty", [] { return Data{}; }},
      {"magic only", [] { return bytes("bplist00"); }},
      {"xml", [] { return bytes(R"(<?xml version="1.0"?><plist version="1.0"><dict/></plist>)"); }},
      {"cut short",
       [] {
         Data d = ClipboardPayload{{{format(type::string, "x")}}}.encode();
         // The trailer is the last 32 bytes of a binary property list, so losing three leaves the
         // header intact but makes the object table unreadable.
         d.resize(d.size() - 3);
         return d;
       }},
      {"root array", [] { return binary(array({})); }},
      {"no items",
       [] {
         return binary(dictionary({{"other", array({})}}));
       }},
      {"items not an array",
       [] {
         return binary(dictionary({{"items", plist_new_string("x")}}));
       }},
      {"item not an array",
       [] {
         return binary(dictionary({{"items", array({data("x")})}}));
       }},
      {"format not a dictionary",
       [] {
         // The nesting is items, item, format: the innermost array stands where the dictionary of
         // a format belongs.
         return binary(dictionary({{"items", array({array({array({})})})}}));
       }},
      {"type missing",
       [] {
         return binary(
             dictionary({{"items", array({array({dictionary({{"data", data("x")}})})})}}));
       }},
      {"data missing",
       [] {
         return binary(dictionary(
             {{"items", array({array({dictionary({{"type", plist_new_string("t")}})})})}}));
       }},
      {"type not a string",
       [] {
         // Data is present and valid here, so the refusal can only come from the integer used as
         // type.
         return binary(dictionary(
             {{"items",
               array({array({dictionary({{"type", plist_new_uint(1)}, {"data", data("x")}})})})}}));
       }},
      {"data as a string",
       [] {
         return binary(dictionary(
             {{"items", array({array({dictionary({{"type", plist_new_string("t")},
                                                  {"data", plist_new_string("x")}})})})}}));
       }},
  };
  for (const auto& [name, make] : cases) {
    // CodingError is required in each case; any other exception, even from building the bytes,
    // fails the test.
    EXPECT_THROW(ClipboardPayload::decode(make()), ClipboardPayload::CodingError) << name;
  }
  // Keys the record does not know are left alone, as in any later version of the record.
  const Data extra = binary(
      dictionary({{"version", plist_new_uint(2)},
                  {"items", array({array({dictionary({{"type", plist_new_string("t")},
                                                      {"data", data("x")},
                                                      {"more", plist_new_bool(1)}})})})}}));
  // The unknown keys are dropped on reading, so the result equals a payload that never had them.
  // The parentheses keep the macro from splitting the braces at commas.
  EXPECT_EQ(ClipboardPayload::decode(extra), (ClipboardPayload{{{format("t", "x")}}}));
}

struct Derived {
  const char* name;
  ClipboardPayload payload;
  // Unset means that some item has no readable text; an empty string is a real result, as for a
  // payload without items.
  std::optional<std::string> plainText;
  std::string_view kind;
  std::string title;
};

TEST(ClipboardPayloadTest, PlainTextKindAndTitle) {
  // \'e9 is an escaped é and \par a line break, so the text read is "Rich é", a newline and
  // "text"; the font name in the table must not appear in it.
  const std::string rtf = R"({\rtf1\ansi{\fonttbl\f0 Helvetica;}\f0 Rich \'e9\par text})";
  // Plain text joins one text for each item with newlines and is unset as soon as one item has
  // none, as with the image on a later item. A string wins over a file URL or image in the same
  // item, but the kind does not follow it: a.txt stays "Files" and the captioned image "Image".
  // File titles list the decoded last path parts, so b%20b.pdf shows as "b b.pdf", and names that
  // do not parse are left out.
  const Derived cases[] = {
      {"text", {{{format(type::string, "Hello")}}}, "Hello", "Text", "Hello"},
      {"two files",
       {{{format(type::fileURL, "file:///tmp/a.txt")},
         {format(type::fileURL, "file:///Users/me/b%20b.pdf")}}},
       "/tmp/a.txt\n/Users/me/b b.pdf",
       "Files",
       "a.txt, b b.pdf"},
      {"a file with its name as text",
       {{{format(type::fileURL, "file:///tmp/a.txt"), format(type::string, "a.txt")}}},
       "a.txt",
       "Files",
       "a.txt"},
      {"files skip names that do not parse",
       {{{format(type::fileURL, "file:///with space")}, {format(type::fileURL, "file:///tmp/b")}}},
       std::nullopt,
       "Files",
       "b"},
      {"file list of unparseable names",
       {{{format(type::fileURL, "not a url")}}},
       std::nullopt,
       "Files",
       ""},
      {"link",
       {{{format(type::url, "https://example.com/")}}},
       "https://example.com/",
       "Link",
       "https://example.com/"},
      {"HTML without text",
       {{{format(type::html, "<b>x</b>")}}},
       std::nullopt,
       "Text",
       "Formatted text"},
      {"image",
       {{{format(type::png, "png"), format(type::tiff, "tiff")}}},
       std::nullopt,
       "Image",
       "Image"},
      {"image with text",
       {{{format(type::string, "caption"), format(type::png, "png")}}},
       "caption",
       "Image",
       "caption"},
      {"image on a later item",
       {{{format(type::string, "a")}, {format(type::png, "png")}}},
       std::nullopt,
       "Text",
       "Formatted text"},
      {"rich text", {{{format(type::rtf, rtf)}}}, "Rich é\ntext", "Text", "Rich é\ntext"},
      {"unreadable rich text",
       {{{format(type::rtf, "{\\rtf1 cut")}}},
       std::nullopt,
       "Text",
       "Formatted text"},
      {"text that is not UTF-8 falls back to the URL",
       {{{format(type::string, "caf\xe9"), format(type::url, "https://a.example/")}}},
       "https://a.example/",
       "Link",
       "https://a.example/"},
      {"empty text", {{{format(type::string, "")}}}, "", "Text", "Formatted text"},
      {"several texts",
       {{{format(type::string, "one")}, {format(type::url, "two:")}}},
       "one\ntwo:",
       "Text",
       "one\ntwo:"},
      {"no items", {}, "", "Text", "Formatted text"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.payload.plainText(), c.plainText) << c.name;
    EXPECT_EQ(c.payload.kind(), c.kind) << c.name;
    EXPECT_EQ(c.payload.title(), c.title) << c.name;
  }
}

TEST(ClipboardPayloadTest, ImageIsTheFirstItemsFirstImageTypeInOrder) {
  // JPEG is chosen although TIFF comes first in the item, so a fixed order of types decides and
  // not the order of the formats. The PNG in the second item is not considered.
  const ClipboardPayload stored{
      {{format(type::tiff, "tiff"), format(type::jpeg, "jpeg")}, {format(type::png, "png")}}};
  const auto image = stored.image();
  // Stops the test before the empty optional would be dereferenced below.
  ASSERT_TRUE(image);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(image->data()), image->size()), "jpeg");
  // The first item has no image, so the PNG after it does not count. The extra parentheses are
  // needed because the preprocessor would split the argument at the commas inside the braces.
  EXPECT_FALSE(
      (ClipboardPayload{{{format(type::string, "x")}, {format(type::png, "png")}}}.image()));
  EXPECT_FALSE(ClipboardPayload{}.image());
}

}  // namespace
}  // namespace tarnwick
