// The one-time import of the earlier product's settings.

#include "app/AppModel.h"

namespace tarnwick {

namespace {

constexpr const char* kImportDoneKey = "Tarnwick.didImportPrelaunchDefaults";

template <typename T>
const T* earlier(const DefaultsDomain& domain, const std::string& key) {
  auto it = domain.find(key);
  return it == domain.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

std::optional<std::string> AppModel::importPrelaunchDefaults(UserDefaults& defaults,
                                                             const std::string& domainName) {
  // Whether it was done is unknown while our own file cannot be read, and nothing may be
  // written over it then: not now. (A file kept aside whole before it is written over loses
  // nothing.)
  const DefaultsRead done = defaults.read(kImportDoneKey);
  if (done.value == DefaultsValue(true)) return std::nullopt;
  if (done.unreadable() && defaults.unreadableFileCopies().empty()) return std::nullopt;
  const DefaultsDomain domain = defaults.persistentDomain(domainName).value_or(DefaultsDomain{});

  // Only over nothing: a value that cannot be read is still the user's.
  if (defaults.read("Tarnwick.configuration.v1").absent()) {
    if (const auto* config = earlier<Data>(domain, "Bramlite.configuration.v1")) {
      defaults.setValue("Tarnwick.configuration.v1", *config);
    }
  }

  // The journal and its boot session go together or not at all.
  if (defaults.read("Tarnwick.pointerOverrides").absent() &&
      defaults.read("Tarnwick.pointerOverrides.boot").absent()) {
    const auto* journal = earlier<Data>(domain, "Bramlite.pointerOverrides");
    const auto* boot = earlier<std::string>(domain, "Bramlite.pointerOverrides.boot");
    if (journal && boot) {
      defaults.setValue("Tarnwick.pointerOverrides.boot", *boot);
      defaults.setValue("Tarnwick.pointerOverrides", *journal);
    }
  }

  // Done whatever was copied; what could not be read of the earlier file is named to the user,
  // and the file is left as it is.
  defaults.setValue(kImportDoneKey, true);
  return defaults.unreadablePersistentDomain(domainName);
}

}  // namespace tarnwick
