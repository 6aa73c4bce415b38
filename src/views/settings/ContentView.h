#pragma once

#include <QPointer>
#include <QWidget>

#include "models/configuration/Section.h"
#include "platform/runtime/Subscription.h"
#include "views/kit/ApplicationIcons.h"

class QScrollArea;
class QVBoxLayout;

namespace tarnwick {

class AppModel;
class Sidebar;
class UnsavedChangeNotice;

// The settings window's content: the sidebar, a hairline, and the page of the model's section in
// a scrolling column on the canvas. A change of section builds the page afresh, scrolled to its
// top. Each time it is shown it reads the permissions again and routes to the permissions guide
// while setup is needed.
//
// A change that could not be saved is told on the page it was made on: the notice floats over
// the page area, clear of the pointer, until dismissed or the page is left, and the page gets room
// below it to scroll what the notice covers into view. The overview tells it under its heading.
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
  UnsavedChangeNotice* unsavedChangeNotice() const { return notice_; }

  // The page of a section, built from the model.
  static QWidget* makePage(Section section, AppModel& model, const ApplicationIcons& icons = {});

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showPage();
  void tellUnsavedChange();
  // Puts the notice in its place for the page area as it is now; `choose`: picks the foot or the
  // top again, away from the pointer.
  void placeNotice(bool choose);

  AppModel& model_;
  ApplicationIcons icons_;
  Sidebar* sidebar_;
  QScrollArea* scroll_ = nullptr;
  QWidget* page_ = nullptr;
  QPointer<QWidget> column_;           // the page's column, whose width the notice takes
  QVBoxLayout* columnLayout_ = nullptr;
  UnsavedChangeNotice* notice_;
  bool noticeAtTop_ = false;
  Section shown_ = Section::overview;
  bool routingOnShow_ = false;  // the page is replaced from showEvent, not from its own controls
  Subscription modelChanges_;
};

}  // namespace tarnwick
