#pragma once

#include <QWidget>

#include "models/configuration/Section.h"
#include "platform/runtime/Subscription.h"
#include "views/kit/ApplicationIcons.h"

class QScrollArea;

namespace tarnwick {

class AppModel;
class Sidebar;

// The settings window's content: the sidebar, a hairline, and the page of the model's section in
// a scrolling column on the canvas. A change of section builds the page afresh, scrolled to its
// top. Each time it is shown it reads the permissions again and routes to the permissions guide
// while setup is needed.
class ContentView : public QWidget {
 public:
  static constexpr QSize kMinimumSize{815, 595};

  // `icons` gives the pages the applications' icons.
  explicit ContentView(AppModel& model, ApplicationIcons icons = {}, QWidget* parent = nullptr);

  Sidebar* sidebar() const { return sidebar_; }
  // The page shown, and the scroll area around it.
  QWidget* page() const { return page_; }
  Section pageSection() const { return shown_; }
  QScrollArea* pageArea() const { return scroll_; }

  // The page of a section, built from the model.
  static QWidget* makePage(Section section, AppModel& model, const ApplicationIcons& icons = {});

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void showPage();

  AppModel& model_;
  ApplicationIcons icons_;
  Sidebar* sidebar_;
  QScrollArea* scroll_ = nullptr;
  QWidget* page_ = nullptr;
  Section shown_ = Section::overview;
  bool routingOnShow_ = false;  // the page is replaced from showEvent, not from its own controls
  Subscription modelChanges_;
};

}  // namespace tarnwick
