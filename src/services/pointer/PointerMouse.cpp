/*
 * Picks the compatible mice out of the HID services and wraps each as an id with a read and a
 * write function, so the tuner never handles a service itself. A service must pass the usage,
 * transport, trackpad and acceleration checks, then have a registry id. Property reads go through
 * two typed helpers that treat a value of another type as missing.
 */
#include "services/pointer/PointerMouse.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tarnwick {

namespace {

constexpr std::uint32_t kGenericDesktopPage = 1;
constexpr std::uint32_t kPointerUsage = 1;
constexpr std::uint32_t kMouseUsage = 2;
constexpr std::uint32_t kDigitizerPage = 13;
constexpr std::uint32_t kTouchPadUsage = 5;

std::optional<std::string> textProperty(PointerServices& services, HIDService service,
                                        const char* key) {
  auto value = services.copyProperty(service, key);
  if (!value) return std::nullopt;
  if (auto* text = std::get_if<std::string>(&*value)) return std::move(*text);
  return std::nullopt;
}

std::optional<std::int64_t> integerProperty(PointerServices& services, HIDService service,
                                            const std::string& key) {
  auto value = services.copyProperty(service, key);
  if (!value) return std::nullopt;
  if (auto* number = std::get_if<std::int64_t>(&*value)) return *number;
  return std::nullopt;
}

// Callers choose the locale: the root locale keeps transport matching independent of the user's
// language, while product names follow the user's default.
icu::UnicodeString lowercased(const std::string& text, const icu::Locale& locale) {
  auto unicode = icu::UnicodeString::fromUTF8(text);
  unicode.toLower(locale);
  return unicode;
}

bool hasPointerTransport(PointerServices& services, HIDService service) {
  const auto transport = textProperty(services, service, "Transport");
  if (!transport) return false;
  const auto lower = lowercased(*transport, icu::Locale::getRoot());
  return lower == u"usb" || lower == u"bluetooth" || lower == u"bluetooth low energy";
}

// Trackpads that present themselves as mice are left to the system's trackpad settings.
bool namesTrackpad(PointerServices& services, HIDService service) {
  const auto product = textProperty(services, service, "Product").value_or(std::string());
  // indexOf() gives -1 when nothing matches, so 0 is a hit: "Trackpad X" gives 0, "My Trackpad"
  // gives 3. A missing product name becomes empty text and doesn't exclude the device.
  return lowercased(product, icu::Locale::getDefault()).indexOf(u"trackpad") >= 0;
}

bool isCompatibleMouse(PointerServices& services, HIDService service) {
  if (!services.conformsTo(service, kGenericDesktopPage, kMouseUsage) &&
      !services.conformsTo(service, kGenericDesktopPage, kPointerUsage)) {
    return false;
  }
  if (!hasPointerTransport(services, service)) return false;
  // A touch pad can also conform to the mouse or pointer usage, so passing the first check isn't
  // enough.
  if (services.conformsTo(service, kDigitizerPage, kTouchPadUsage)) return false;
  if (namesTrackpad(services, service)) return false;
  const auto type = textProperty(services, service, "HIDPointerAccelerationType");
  // A missing type counts as mouse acceleration; a service naming another type is excluded, since
  // the tuner writes its speed to this property.
  if (type.value_or("HIDMouseAcceleration") != "HIDMouseAcceleration") return false;
  // The speed must be readable as an integer: the tuner journals the current value before
  // replacing it, and its plan() gives up on a device without one.
  return integerProperty(services, service, "HIDMouseAcceleration").has_value();
}

}  // namespace

std::optional<std::vector<PointerMouse>> PointerMouse::connected(PointerServices& services) {
  const auto list = services.copyServices();
  // None differs from an empty list: the tuner reports a listing failure for the first and asks
  // for a mouse for the second.
  if (!list) return std::nullopt;
  std::vector<PointerMouse> mice;
  for (const HIDService service : *list) {
    if (!isCompatibleMouse(services, service)) continue;
    const auto registryID = services.registryEntryID(service);
    // Without an id the tuner would have no key to journal the device's earlier values under.
    if (!registryID) continue;
    // Both functions hold `services` by reference, so it must outlive the returned mice; `service`
    // is captured by value because the loop variable ends with its iteration.
    mice.push_back(PointerMouse{
        .id = std::to_string(*registryID),
        .read = [&services, service](
                    const std::string& key) { return integerProperty(services, service, key); },
        .write = [&services, service](
                     const std::string& key,
                     std::int64_t value) { return services.setProperty(service, key, value); },
    });
  }
  return mice;
}

}  // namespace tarnwick
