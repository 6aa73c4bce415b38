#pragma once

#include <QWidget>
#include <array>

#include "platform/runtime/Subscription.h"

class QAbstractButton;
class QLabel;
class QSpacerItem;

namespace tarnwick {

class AppModel;
class KeyboardPreview;
class PlainButton;
class PushButton;
class Toggle;

// The overview page: the pause button, the keyboard diagram of the keyboard typed on last, one
// card per feature with its switch and a way to its page, the number of features on, and while
// a permission is missing a banner that leads to the permissions guide; while the stored
// settings could not be read or a change could not be saved, a banner that says so.
class Overview : public QWidget {
 public:
  explicit Overview(AppModel& model, QWidget* parent = nullptr);

  PushButton* pauseButton() const { return pause_; }
  KeyboardPreview* keyboardPreview() const { return preview_; }
  QLabel* countLabel() const { return count_; }
  QWidget* setupBanner() const { return banner_; }
  QWidget* configurationBanner() const { return configurationBanner_; }
  QLabel* configurationMessage() const { return configurationMessage_; }
  QAbstractButton* dismissConfigurationMessage() const { return dismiss_; }

  // One feature's card, in the order of the page.
  struct Card {
    PlainButton* open = nullptr;  // the icon, title and caption
    QLabel* caption = nullptr;
    Toggle* enabled = nullptr;
    PlainButton* chevron = nullptr;
  };
  const Card& card(std::size_t index) const { return cards_.at(index); }

 private:
  QWidget* feature(std::size_t index);
  QWidget* makeConfigurationBanner();
  void refresh();
  void showConfigurationBanner(bool shown);
  // Room under the page, which lets it scroll while the whole of it shows.
  void setRoomBelow(int height);

  AppModel& model_;
  PushButton* pause_;
  KeyboardPreview* preview_;
  QLabel* count_;
  QWidget* banner_;
  QWidget* configurationBanner_ = nullptr;
  QLabel* configurationMessage_ = nullptr;
  QAbstractButton* dismiss_ = nullptr;
  QSpacerItem* roomBelow_ = nullptr;
  std::array<Card, 5> cards_{};
  Subscription modelChanges_;
};

}  // namespace tarnwick
