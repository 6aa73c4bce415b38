#include "platform/qt/WindowCompositing.h"

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tarnwick {

namespace {

// The xcb functions the probe needs, found in the libxcb that Qt's xcb platform has loaded: the
// program links to no window system library of its own and runs on any Qt platform.
struct XcbCalls {
  decltype(&xcb_intern_atom) internAtom = nullptr;
  decltype(&xcb_intern_atom_reply) internAtomReply = nullptr;
  decltype(&xcb_get_selection_owner) selectionOwner = nullptr;
  decltype(&xcb_get_selection_owner_reply) selectionOwnerReply = nullptr;

  bool complete() const {
    return internAtom && internAtomReply && selectionOwner && selectionOwnerReply;
  }
};

template <typename Function>
void resolve(Function& function, const char* name) {
  function = reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};

}  // namespace

std::optional<bool> x11CompositingManager() {
  if (!qGuiApp) return std::nullopt;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return std::nullopt;
  XcbCalls xcb;
  resolve(xcb.internAtom, "xcb_intern_atom");
  resolve(xcb.internAtomReply, "xcb_intern_atom_reply");
  resolve(xcb.selectionOwner, "xcb_get_selection_owner");
  resolve(xcb.selectionOwnerReply, "xcb_get_selection_owner_reply");
  if (!xcb.complete()) return std::nullopt;

  // A compositing manager owns the selection "_NET_WM_CM_S<screen>" while it runs.
  xcb_connection_t* connection = x11->connection();
  static constexpr char kSelection[] = "_NET_WM_CM_S0";
  const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(xcb.internAtomReply(
      connection, xcb.internAtom(connection, 1, std::strlen(kSelection), kSelection), nullptr));
  if (!atom || atom->atom == XCB_ATOM_NONE) return false;
  const std::unique_ptr<xcb_get_selection_owner_reply_t, FreeReply> owner(
      xcb.selectionOwnerReply(connection, xcb.selectionOwner(connection, atom->atom), nullptr));
  return owner && owner->owner != XCB_WINDOW_NONE;
}

}  // namespace tarnwick
