#pragma once

// Walks what assistive technology reads of a window: every element reachable from the root
// through Qt's accessible interfaces, and what is wrong with each.

#include <QAccessible>
#include <QWidget>
#include <string>
#include <vector>

#include "views/kit/Accessibility.h"

namespace tarnwick::viewtest {

// Roles a person acts on, which must say what they are.
inline bool isInteractive(QAccessible::Role role) {
  switch (role) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ListItem:
    case QAccessible::PageTab:
    case QAccessible::Link: return true;
    default: return false;
  }
}

// One line per fault: an interactive element without a name, a decorative view that is listed,
// a child that cannot be reached. Elements that are not shown are not read, nor their children.
inline std::vector<std::string> accessibilityFaults(QAccessibleInterface* root) {
  std::vector<std::string> faults;
  const auto walk = [&faults](const auto& self, QAccessibleInterface* element,
                              const std::string& path) -> void {
    for (int i = 0; i < element->childCount(); ++i) {
      QAccessibleInterface* child = element->child(i);
      const std::string where = path + "/" + std::to_string(i);
      if (!child) {
        faults.push_back(where + ": a listed child has no element");
        continue;
      }
      QObject* object = child->object();
      const std::string kind = object ? object->metaObject()->className() : "element";
      if (object && isDecorative(*object))
        faults.push_back(where + " (" + kind + "): decorative but listed");
      if (child->state().invisible) continue;
      if (isInteractive(child->role()) && child->text(QAccessible::Name).trimmed().isEmpty()) {
        faults.push_back(where + " (" + kind + ", role " + std::to_string(child->role()) +
                         "): no name");
      }
      self(self, child, where + " " + kind);
    }
  };
  walk(walk, root, "");
  return faults;
}

inline std::vector<std::string> accessibilityFaults(QWidget& window) {
  return accessibilityFaults(QAccessible::queryAccessibleInterface(&window));
}

// The first shown element with that role and name under `root`; null when there is none.
inline QAccessibleInterface* findAccessible(QAccessibleInterface* root, QAccessible::Role role,
                                            const QString& name) {
  for (int i = 0; i < root->childCount(); ++i) {
    QAccessibleInterface* child = root->child(i);
    if (!child || child->state().invisible) continue;
    if (child->role() == role && child->text(QAccessible::Name) == name) return child;
    if (QAccessibleInterface* found = findAccessible(child, role, name)) return found;
  }
  return nullptr;
}

}  // namespace tarnwick::viewtest
