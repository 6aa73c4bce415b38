#include "platform/qt/QtUserDefaults.h"

#include <QByteArray>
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

}  // namespace

QtUserDefaults::QtUserDefaults(const std::string& domain)
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QString::fromStdString(domain))) {}

QtUserDefaults::QtUserDefaults(std::unique_ptr<QSettings> settings) : settings_(std::move(settings)) {}

std::unique_ptr<QtUserDefaults> QtUserDefaults::atPath(const std::string& path) {
  return std::unique_ptr<QtUserDefaults>(new QtUserDefaults(
      std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat)));
}

QtUserDefaults::~QtUserDefaults() = default;

std::optional<DefaultsValue> QtUserDefaults::value(const std::string& key) const {
  const QVariant stored = settings_->value(QString::fromStdString(key));
  if (!stored.isValid()) return std::nullopt;
  return decode(stored);
}

void QtUserDefaults::setValue(const std::string& key, const DefaultsValue& value) {
  settings_->setValue(QString::fromStdString(key), encode(value));
  settings_->sync();
}

void QtUserDefaults::remove(const std::string& key) {
  settings_->remove(QString::fromStdString(key));
  settings_->sync();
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
