#pragma once

#include <QDialog>
#include <functional>

class QHBoxLayout;

namespace tarnwick {

class PushButton;

// A question put before an action that cannot be undone: its title in bold, an optional
// message, and buttons at the trailing edge. The cancel button is also pressed by Escape and
// holds the focus, so Return never confirms a destructive choice by accident. Every button
// closes the alert.
class Alert : public QDialog {
 public:
  enum class Role { cancel, destructive, normal };

  Alert(const QString& title, const QString& message, QWidget* parent = nullptr);

  // Adds a button that runs `action` (if any) and then closes the alert.
  PushButton* addButton(const QString& title, Role role, std::function<void()> action = {});

 private:
  QHBoxLayout* buttons_;
};

}  // namespace tarnwick
