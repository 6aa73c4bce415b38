#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tarnwick {

// Hands a key over to a browsing switcher: its virtual key code when known, the platform's
// modifier flags and the text it types; true when the switcher took it.
using BrowseKeyHandler = std::function<bool(std::optional<std::uint16_t> key, std::uint64_t flags,
                                            const std::string& text)>;

// The switcher's keys typed into one of the program's own windows. The switcher hears keys through
// the event tap, which on this machine hears only the desktop window's: a window that opens the
// switcher to browse (the switcher settings page) passes its keys on while it has the focus, and
// a key the switcher takes goes no further. Lives as a child of a widget of that window.
class SwitcherBrowseKeys final : public QObject {
 public:
  SwitcherBrowseKeys(QWidget* owner, BrowseKeyHandler handler);
  ~SwitcherBrowseKeys() override;

  // The virtual key code of the keys the switcher acts on by code; none for the others, which
  // act by the text they type.
  static std::optional<std::uint16_t> keyCode(int qtKey);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> owner_;
  BrowseKeyHandler handler_;
};

}  // namespace tarnwick
