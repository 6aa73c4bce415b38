#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <map>

#include "app/EngineStatus.h"
#include "models/configuration/Section.h"
#include "platform/runtime/Subscription.h"

class QLabel;
class QVBoxLayout;

namespace tarnwick {

class AppModel;

// One section's row of the sidebar: its symbol and label, tinted and on a rounded background
// while its section is shown. The whole row takes the click.
class SidebarRow : public QAbstractButton {
 public:
  explicit SidebarRow(Section section, QWidget* parent = nullptr);

  Section section() const { return section_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& position) const override { return rect().contains(position); }

 private:
  Section section_;
};

// The engine's state at the foot of the sidebar; a click opens Preferences.
class EngineStatusButton : public QAbstractButton {
 public:
  explicit EngineStatusButton(QWidget* parent = nullptr);

  void setStatus(EngineStatus status);
  EngineStatus status() const { return status_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& position) const override { return rect().contains(position); }

 private:
  EngineStatus status_ = EngineStatus::permission;
};

// The settings window's sidebar: the logo and name, the WORKSPACE and SYSTEM sections, and the
// engine's status. It shows the model's page, access row and status, and selects pages by
// writing the model's page.
class Sidebar : public QWidget {
 public:
  explicit Sidebar(AppModel& model, QWidget* parent = nullptr);

  // The row of a section; none while the section is not listed.
  SidebarRow* nav(Section section) const;
  EngineStatusButton* statusButton() const { return status_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  AppModel& model_;
  std::map<Section, SidebarRow*> rows_;
  EngineStatusButton* status_;
  Subscription modelChanges_;
};

}  // namespace tarnwick
