/*
 * Translates both ways between a clipboard's MIME formats and pasteboard items. Reading starts
 * from the list of usable URLs: two or more of them make one item each, otherwise all recognised
 * formats together make a single item. The listing of types and the fetching of data follow this
 * same split, so an item index from one is good in the other. Writing flattens the items into one
 * set of formats, joining links and text and taking one value for each other type. Nothing is kept
 * between calls.
 */
#include "platform/qt/MimePasteboardMapping.h"

#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <array>

namespace tarnwick::MimePasteboardMapping {

namespace {

// Looked for before plain "text/plain" when reading, and written beside it.
constexpr const char* kUtf8Text = "text/plain;charset=utf-8";

// Types kept under one MIME type each; the first MIME type of a row is the one written.
struct Single {
  std::string_view type;
  // Tried in order when reading; unused places are null and must be skipped.
  std::array<const char*, 3> mimeTypes;
};
// The order of the rows is also the order in which an item lists these types.
constexpr std::array<Single, 6> kSingles = {{
    {PasteboardType::rtf, {"text/rtf", "application/rtf", "text/richtext"}},
    {PasteboardType::html, {"text/html", nullptr, nullptr}},
    {PasteboardType::png, {"image/png", nullptr, nullptr}},
    {PasteboardType::jpeg, {"image/jpeg", nullptr, nullptr}},
    {PasteboardType::heic, {"image/heic", nullptr, nullptr}},
    {PasteboardType::tiff, {"image/tiff", nullptr, nullptr}},
}};

// Null for strings and URLs, which have no row here because they are handled apart.
const Single* single(std::string_view type) {
  for (const Single& s : kSingles) {
    if (s.type == type) return &s;
  }
  return nullptr;
}

// The first of the row's MIME types the clipboard offers.
const char* offered(const QMimeData& mime, const Single& s) {
  // With "application/rtf" and "text/richtext" on offer, the RTF row gives "application/rtf", the
  // earlier of the two.
  for (const char* name : s.mimeTypes) {
    if (name && mime.hasFormat(QString::fromLatin1(name))) return name;
  }
  return nullptr;
}

Data bytes(const QByteArray& array) { return Data(array.begin(), array.end()); }

// Item numbers count only the URLs kept here: a valid, an empty and another valid URL give items 0
// and 1. Whoever numbers items must therefore use this list, not the clipboard's own.
QList<QUrl> urls(const QMimeData& mime) {
  QList<QUrl> valid;
  if (!mime.hasUrls()) return valid;
  for (const QUrl& url : mime.urls()) {
    if (url.isValid() && !url.isEmpty()) valid.push_back(url);
  }
  return valid;
}

std::string_view urlType(const QUrl& url) {
  return url.isLocalFile() ? PasteboardType::fileURL : PasteboardType::url;
}

// An offered but empty text is still a value, so the string type is listed for it; none means that
// no text format is there.
std::optional<Data> text(const QMimeData& mime) {
  // The UTF-8 form when offered as such; otherwise Qt decodes whatever text form there is.
  // (QMimeData::hasText also answers true for a list of URLs alone, which is no text here.)
  if (mime.hasFormat(QString::fromLatin1(kUtf8Text))) return bytes(mime.data(QString::fromLatin1(kUtf8Text)));
  if (mime.hasFormat(QStringLiteral("text/plain"))) return bytes(mime.text().toUtf8());
  return std::nullopt;
}

// The pointer leads into the item and holds only while its formats stay unchanged. When a type
// occurs twice, the first one counts.
const Data* format(const PasteboardItem& item, std::string_view type) {
  for (const auto& [name, data] : item.formats) {
    if (name == type) return &data;
  }
  return nullptr;
}

// This QByteArray constructor copies the bytes, so the result may outlive the item.
QByteArray qBytes(const Data& data) {
  return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
}

}  // namespace

std::vector<std::string> boardTypes(const QMimeData& mime) {
  const QString hint = QString::fromLatin1(passwordHintFormat.data(), passwordHintFormat.size());
  // Trimmed, so that a hint ending in a newline still matches.
  if (mime.hasFormat(hint) && mime.data(hint).trimmed() == QByteArray(passwordHintSecret.data(),
                                                                      passwordHintSecret.size())) {
    return {std::string(concealedType)};
  }
  return {};
}

std::vector<std::vector<std::string>> itemTypes(const QMimeData& mime) {
  const QList<QUrl> list = urls(mime);
  std::vector<std::vector<std::string>> items;
  // With several URLs the clipboard's other formats are left out, since nothing says which item
  // they would belong to.
  if (list.size() >= 2) {
    for (const QUrl& url : list) items.push_back({std::string(urlType(url))});
    return items;
  }
  std::vector<std::string> types;
  if (list.size() == 1) types.emplace_back(urlType(list.front()));
  if (text(mime)) types.emplace_back(PasteboardType::string);
  for (const Single& s : kSingles) {
    if (offered(mime, s)) types.emplace_back(s.type);
  }
  // A clipboard with no recognised format gives no items, rather than one item without types.
  if (!types.empty()) items.push_back(std::move(types));
  return items;
}

namespace {

// One item's data for one type, with the clipboard's URL list already read.
std::optional<Data> dataOf(const QMimeData& mime, const QList<QUrl>& list, std::size_t item,
                           std::string_view type) {
  // Must split the items just as itemTypes does, or a listed type would have no data.
  if (list.size() >= 2) {
    if (item >= static_cast<std::size_t>(list.size())) return std::nullopt;
    const QUrl& url = list[static_cast<qsizetype>(item)];
    if (urlType(url) != type) return std::nullopt;
    return bytes(url.toEncoded());
  }
  if (item != 0) return std::nullopt;
  if (type == PasteboardType::fileURL || type == PasteboardType::url) {
    // A lone web link asked for as a file URL gives none, and the other way round.
    if (list.size() != 1 || urlType(list.front()) != type) return std::nullopt;
    return bytes(list.front().toEncoded());
  }
  if (type == PasteboardType::string) return text(mime);
  if (const Single* s = single(type)) {
    if (const char* name = offered(mime, *s)) return bytes(mime.data(QString::fromLatin1(name)));
  }
  return std::nullopt;
}

}  // namespace

std::optional<Data> data(const QMimeData& mime, std::size_t item, std::string_view type) {
  return dataOf(mime, urls(mime), item, type);
}

PasteboardSnapshot snapshot(const QMimeData& mime, const PasteboardSnapshotRequest& request) {
  // The URL list is parsed once for the whole copy, however many files it names.
  const QList<QUrl> list = urls(mime);
  PasteboardSnapshot taken;
  taken.types = boardTypes(mime);
  taken.itemTypes = itemTypes(mime);
  // Joins the items' types behind the board's own, each once: two files give the file URL type
  // twice in itemTypes but once in types.
  for (const auto& item : *taken.itemTypes) {
    for (const auto& type : item) {
      if (std::find(taken.types.begin(), taken.types.end(), type) == taken.types.end())
        taken.types.push_back(type);
    }
  }
  // The caller decides on the types alone; when it declines, no data is read and the items stay
  // empty.
  if (request.wantsData && !request.wantsData(taken)) return taken;
  taken.items.reserve(taken.itemTypes->size());
  for (std::size_t i = 0; i < taken.itemTypes->size(); ++i) {
    // From here to the end of the loop body this name hides the function `offered`.
    const auto& offered = (*taken.itemTypes)[i];
    PasteboardItem item;
    for (const std::string& type : request.dataTypes) {
      if (std::find(offered.begin(), offered.end(), type) == offered.end()) continue;
      if (auto data = dataOf(mime, list, i, type))
        item.formats.emplace_back(type, std::move(*data));
    }
    // Added even without any data, so that items[i] goes with itemTypes[i].
    taken.items.push_back(std::move(item));
  }
  return taken;
}

std::unique_ptr<QMimeData> mimeData(const std::vector<PasteboardItem>& items) {
  auto mime = std::make_unique<QMimeData>();
  QList<QUrl> list;
  QStringList lines;
  for (const PasteboardItem& item : items) {
    // An item with both kinds of link gives its file URL only.
    const Data* link = format(item, PasteboardType::fileURL);
    if (!link) link = format(item, PasteboardType::url);
    QUrl url;
    if (link) {
      // Strict parsing turns malformed bytes into an invalid URL, which adds neither a link nor a
      // line of text.
      url = QUrl::fromEncoded(qBytes(*link), QUrl::StrictMode);
      if (url.isValid()) list.push_back(url);
    }
    // Text fields on this desktop read only text: links and files are offered as text too.
    if (const Data* string = format(item, PasteboardType::string)) {
      lines.push_back(QString::fromUtf8(qBytes(*string)));
    } else if (url.isValid()) {
      lines.push_back(url.isLocalFile() ? url.toLocalFile() : url.toString());
    }
  }
  if (!list.isEmpty()) mime->setUrls(list);
  if (!lines.isEmpty()) {
    const QString joined = lines.join(QLatin1Char('\n'));
    mime->setText(joined);
    // Set as well because `text` and other readers may ask for this exact name, which is a
    // different format from the "text/plain" that setText fills.
    mime->setData(QString::fromLatin1(kUtf8Text), joined.toUtf8());
  }
  // The clipboard has one of each format: the first item that has it gives it.
  for (const Single& s : kSingles) {
    // Of two items that both hold a PNG, only the first one's image reaches the clipboard.
    const auto it = std::find_if(items.begin(), items.end(),
                                 [&](const PasteboardItem& item) { return format(item, s.type) != nullptr; });
    if (it != items.end()) mime->setData(QString::fromLatin1(s.mimeTypes[0]), qBytes(*format(*it, s.type)));
  }
  return mime;
}

}  // namespace tarnwick::MimePasteboardMapping
