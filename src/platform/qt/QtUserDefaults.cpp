#include "platform/qt/QtUserDefaults.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QVariant>

namespace tarnwick {

namespace {

// QSettings' INI files lose value types, so each value is stored with its kind.
QVariant encode(const DefaultsValue& value) {
  return std::visit(
      [](const auto& v) -> QVariant {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          return QStringList{"bool", v ? "1" : "0"};
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return QStringList{"int", QString::number(v)};
        } else if constexpr (std::is_same_v<T, double>) {
          return QStringList{"double", QString::number(v, 'g', 17)};
        } else if constexpr (std::is_same_v<T, std::string>) {
          return QStringList{"string", QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()))};
        } else {
          const QByteArray bytes(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
          return QStringList{"data", QString::fromLatin1(bytes.toBase64())};
        }
      },
      value);
}

std::optional<DefaultsValue> decode(const QVariant& stored) {
  const QStringList parts = stored.toStringList();
  if (parts.size() != 2) return std::nullopt;
  const QString& kind = parts[0];
  const QString& text = parts[1];
  bool ok = false;
  if (kind == "bool") return DefaultsValue(text == "1");
  if (kind == "int") {
    const auto v = text.toLongLong(&ok);
    return ok ? std::optional<DefaultsValue>(static_cast<std::int64_t>(v)) : std::nullopt;
  }
  if (kind == "double") {
    const auto v = text.toDouble(&ok);
    return ok ? std::optional<DefaultsValue>(v) : std::nullopt;
  }
  if (kind == "string") return DefaultsValue(text.toStdString());
  if (kind == "data") {
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    return DefaultsValue(Data(bytes.begin(), bytes.end()));
  }
  return std::nullopt;
}

// QSettings reads past a line with an unmatched quote, taking every later line into that value;
// it reports no error, so the file is checked here. A backslash escapes the next character.
bool parsesWhole(const QByteArray& text) {
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if ((c == '\n' || c == '\r') && quoted) {
      return false;
    }
  }
  return !quoted;
}

bool fileParsesWhole(const QSettings& settings) {
  if (settings.status() != QSettings::NoError) return false;
  QFile file(settings.fileName());
  if (!file.exists()) return true;
  if (!file.open(QIODevice::ReadOnly)) return false;
  return parsesWhole(file.readAll());
}

}  // namespace

QtUserDefaults::QtUserDefaults(const std::string& domain, Scheduler& scheduler)
    : QtUserDefaults(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                 QString::fromStdString(domain)),
                     scheduler) {}

QtUserDefaults::QtUserDefaults(std::unique_ptr<QSettings> settings, Scheduler& scheduler)
    : scheduler_(scheduler) {
  open(std::move(settings));
}

std::unique_ptr<QtUserDefaults> QtUserDefaults::atPath(const std::string& path,
                                                       Scheduler& scheduler) {
  return std::unique_ptr<QtUserDefaults>(new QtUserDefaults(
      std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat), scheduler));
}

QtUserDefaults::~QtUserDefaults() {
  scheduledWrite_.cancel();
  if (pending_) write();
}

void QtUserDefaults::open(std::unique_ptr<QSettings> settings) {
  settings_ = std::move(settings);
  unparsed_ = !fileParsesWhole(*settings_);
}

std::string QtUserDefaults::fileName() const { return settings_->fileName().toStdString(); }

DefaultsRead QtUserDefaults::read(const std::string& key) const {
  const QVariant stored = settings_->value(QString::fromStdString(key));
  if (!stored.isValid()) {
    if (unparsed_) return DefaultsRead::cannotRead();
    return {};
  }
  if (auto value = decode(stored)) return DefaultsRead::found(std::move(*value));
  return DefaultsRead::cannotRead(stored.toStringList().join(QStringLiteral(", ")).toStdString());
}

void QtUserDefaults::setValue(const std::string& key, const DefaultsValue& value) {
  settings_->setValue(QString::fromStdString(key), encode(value));
  changed();
}

void QtUserDefaults::remove(const std::string& key) {
  settings_->remove(QString::fromStdString(key));
  changed();
}

void QtUserDefaults::changed() {
  if (pending_) return;
  pending_ = true;
  scheduledWrite_ = scheduler_.main().postAfter(kWriteDelay, lifetime_.guard([this] {
    const bool saved = write();
    written_.notify(saved);
  }));
}

bool QtUserDefaults::synchronize() {
  if (!pending_) return true;
  scheduledWrite_.cancel();
  const bool saved = write();
  written_.notify(saved);
  return saved;
}

Subscription QtUserDefaults::onWritten(std::function<void(bool saved)> handler) {
  return written_.add(std::move(handler));
}

bool QtUserDefaults::write() {
  pending_ = false;
  ++fileWrites_;
  bool saved = !unparsed_ || keepUnparsedFile();
  if (saved) {
    settings_->sync();
    saved = settings_->status() == QSettings::NoError;
  }
  // Read the file again: after a failure the changes are dropped, after a success an unparsed
  // file has been replaced by one that parses.
  if (!saved || unparsed_) {
    const QString file = settings_->fileName();
    settings_.reset();  // first, so that the new reader shares no unsaved state with it
    open(std::make_unique<QSettings>(file, QSettings::IniFormat));
  }
  return saved;
}

// The whole file, unchanged, under the first free name beside it; never over an earlier copy.
bool QtUserDefaults::keepUnparsedFile() const {
  const QString file = settings_->fileName();
  if (!QFileInfo::exists(file)) return true;
  for (int n = 1;; ++n) {
    const QString copy = file + QStringLiteral(".unreadable") +
                         (n == 1 ? QString() : QStringLiteral(".") + QString::number(n));
    if (QFileInfo::exists(copy)) continue;
    return QFile::copy(file, copy);
  }
}

std::optional<DefaultsDomain> QtUserDefaults::persistentDomain(const std::string& name) const {
  const QString path = QFileInfo(settings_->fileName()).absolutePath() + "/" + QString::fromStdString(name) + ".ini";
  if (!QFileInfo::exists(path)) return std::nullopt;
  const QSettings domain(path, QSettings::IniFormat);
  DefaultsDomain values;
  for (const QString& key : domain.allKeys()) {
    if (auto value = decode(domain.value(key))) values.emplace(key.toStdString(), std::move(*value));
  }
  return values;
}

}  // namespace tarnwick
