/*
 * Shows the state of the whole application on one page and lets the user pause it, switch features
 * and go to their settings. The constructor builds the widgets once, and refresh() fills them from
 * the model whenever a relevant change is published while the page is shown. Clicks do not alter
 * the widgets' data themselves: they change the model, whose notification then brings the result
 * back through refresh(). The banner for configuration messages takes a path of its own, since it
 * appears under a resting pointer and has to keep the content there still.
 */
#include "views/pages/Overview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "app/AppModel.h"
#include "views/editors/PageParts.h"
#include "views/kit/CardSurface.h"
#include "views/kit/Divider.h"
#include "views/kit/FeatureIcon.h"
#include "views/kit/Fonts.h"
#include "views/kit/LinkButton.h"
#include "views/kit/PageTitle.h"
#include "views/kit/PlainButton.h"
#include "views/kit/PushButton.h"
#include "views/kit/RefreshWhenShown.h"
#include "views/kit/StillUnderPointer.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/kit/Toggle.h"
#include "views/pages/KeyboardPreview.h"
#include "views/pages/OverviewModel.h"

namespace tarnwick {

namespace {

constexpr int kCardSpacing = 13;
constexpr int kCardSideInset = 16;
constexpr int kCardVerticalInset = 12;
constexpr int kDividerInset = 71;  // under the cards' titles

}  // namespace

Overview::Overview(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      pause_(new PushButton(QString())),
      preview_(nullptr),
      count_(plainLabel(QString(), Fonts::system(11), TextTone::secondary)),
      banner_(new QWidget) {
  pause_->setFont(Fonts::system(11, QFont::Medium));
  pause_->setToolTip(QStringLiteral("Pause or resume all behaviors"));
  connect(pause_, &QAbstractButton::clicked, this,
          [this] { model_.setConfig(togglingPause(model_.config())); });
  QWidget* heading = pageHeader(QStringLiteral("Overview"),
                                QStringLiteral("Windows Shortcuts for Mac"), pause_);

  const std::optional<KeyboardSource>& detected = model_.detectedKeyboard();
  // Built in the body because it needs the detected keyboard, which may be absent. The reference
  // to it is used during construction only; refresh() asks the model again.
  preview_ = new KeyboardPreview(overviewKeyboardConfiguration(model_.config(), detected).rules,
                                 overviewKeycaps(detected));

  auto* controlsHeading = new QHBoxLayout;
  controlsHeading->setContentsMargins(0, 0, 0, 0);
  controlsHeading->addWidget(
      plainLabel(QStringLiteral("Behavior controls"), Fonts::system(18, QFont::DemiBold, -0.45)));
  controlsHeading->addStretch();
  controlsHeading->addWidget(count_, 0, Qt::AlignVCenter);

  auto* list = new QWidget;
  auto* listLayout = new QVBoxLayout(list);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(0);
  // The index links a card, its feature in kOverviewFeatures and its face in refresh(), so all
  // three must keep the same order and length.
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    // Placed before each card but the first, so no line is drawn at the list's top or bottom edge.
    if (i > 0) listLayout->addWidget(new Divider(kDividerInset, 0));
    listLayout->addWidget(feature(i));
  }

  auto* controls = new QVBoxLayout;
  controls->setContentsMargins(0, 0, 0, 0);
  controls->setSpacing(12);
  controls->addLayout(controlsHeading);
  controls->addWidget(cardSurface(list));

  auto* setUp = new LinkButton(QStringLiteral("Set up access"), Fonts::system(12, QFont::DemiBold));
  connect(setUp, &QAbstractButton::clicked, this, [this] { model_.setPage(Section::access); });
  auto* bannerLayout = new QHBoxLayout(banner_);
  bannerLayout->setContentsMargins(0, 0, 0, 0);
  bannerLayout->setSpacing(8);
  bannerLayout->addWidget(new SymbolView("lock.open", 12, QFont::Normal,
                                         [](Appearance a) { return Theme::accent(a); }));
  bannerLayout->addWidget(plainLabel(QStringLiteral("Finish setting up Tarnwick permissions."),
                                     Fonts::system(12), TextTone::secondary));
  bannerLayout->addStretch();
  bannerLayout->addWidget(setUp);

  QVBoxLayout* page = pageColumn(*this);
  page->addWidget(heading);
  page->addWidget(makeConfigurationBanner());
  page->addWidget(preview_);
  page->addLayout(controls);
  page->addWidget(banner_);
  // Zero high until the banner needs scrolling room. The pointer stays valid because the page's
  // layout owns the item and the page keeps it there.
  roomBelow_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
  page->addItem(roomBelow_);

  // While the page is shown; a page put away catches up when it shows again.
  auto* whenShown = new RefreshWhenShown(*this, [this] { refresh(); });
  modelChanges_ = model_.observe([whenShown](AppModel::Change change) {
    // The four kinds cover what refresh() reads: configuration, detected keyboard, the need for
    // set-up and the message. If refresh() comes to read something else, its kind must be added
    // here, or the page will go stale.
    switch (change) {
      case AppModel::Change::config:
      case AppModel::Change::detectedKeyboard:
      case AppModel::Change::permissions:
      case AppModel::Change::configurationMessage: whenShown->request(); break;
      default: break;
    }
  });
  // Fills the captions, switches and banners for the first time; until then they hold the empty
  // values they were built with.
  whenShown->request();
}

// In the manner of the set-up banner: a symbol, the message, and a link that acts on it.
QWidget* Overview::makeConfigurationBanner() {
  configurationBanner_ = new QWidget;
  configurationMessage_ = plainLabel(QString(), Fonts::system(12), TextTone::secondary);
  // A long message wraps, so the banner's height depends on its text and on the page's width.
  configurationMessage_->setWordWrap(true);
  auto* dismiss = new LinkButton(QStringLiteral("Dismiss"), Fonts::system(12, QFont::DemiBold));
  dismiss->setAccessibleName(QStringLiteral("Dismiss settings message"));
  connect(dismiss, &QAbstractButton::clicked, this,
          [this] { model_.dismissConfigurationMessage(); });
  dismiss_ = dismiss;
  auto* layout = new QHBoxLayout(configurationBanner_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  // Aligned to the top like the link, so both stay beside the first line when the message wraps.
  layout->addWidget(new SymbolView("exclamationmark.triangle", 12, QFont::Normal,
                                   [](Appearance a) { return Theme::systemOrange(a); }),
                    0, Qt::AlignTop);
  layout->addWidget(configurationMessage_, 1);
  layout->addWidget(dismiss, 0, Qt::AlignTop);
  return configurationBanner_;
}

// Builds one row and records in cards_ the widgets that refresh() updates. It must have run for
// each index before the first refresh, which uses those pointers unchecked.
QWidget* Overview::feature(std::size_t index) {
  const Section section = kOverviewFeatures[index];
  const QString title = qtText(rawValue(section));
  Card& card = cards_.at(index);

  card.caption = plainLabel(QString(), Fonts::system(12), TextTone::secondary);
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(4);
  texts->addWidget(plainLabel(title, Fonts::system(14, QFont::DemiBold)));
  texts->addWidget(card.caption);
  auto* label = new QHBoxLayout;
  label->setContentsMargins(0, 0, 0, 0);
  label->setSpacing(kCardSpacing);
  label->addWidget(new FeatureIcon(section));
  label->addLayout(texts, 1);
  card.open = new PlainButton;
  card.open->setContent(label);
  card.open->setAccessibleName(title);
  // The section is captured by value, since the local variable is gone by the time of a click.
  connect(card.open, &QAbstractButton::clicked, this, [this, section] { model_.setPage(section); });

  card.enabled = new Toggle(QString(), Toggle::Size::small);
  card.enabled->setAccessibleName("Enable " + title);
  // The click flips the switch at once, and the next refresh sets it to what the configuration
  // holds. As setChecked() emits no clicked, that refresh does not write again.
  connect(card.enabled, &QAbstractButton::clicked, this, [this, section](bool on) {
    model_.setConfig(switchingFeature(model_.config(), section, on));
  });

  auto* chevron = new QHBoxLayout;
  // The margins lie inside the button, so they enlarge the area that takes a click around a small
  // symbol.
  chevron->setContentsMargins(4, 4, 4, 4);
  chevron->addWidget(new SymbolView("chevron.right", 10, QFont::DemiBold, secondaryTextColour()));
  card.chevron = new PlainButton;
  card.chevron->setContent(chevron);
  // Both buttons open the same page, so the names differ to tell them apart for a screen reader.
  card.chevron->setAccessibleName("Configure " + title);
  connect(card.chevron, &QAbstractButton::clicked, this,
          [this, section] { model_.setPage(section); });

  auto* widget = new QWidget;
  auto* layout = new QHBoxLayout(widget);
  layout->setContentsMargins(kCardSideInset, kCardVerticalInset, kCardSideInset,
                             kCardVerticalInset);
  layout->setSpacing(kCardSpacing);
  // The stretch gives this button all the width left by the switch and the chevron, so a click
  // beside the text opens the page too.
  layout->addWidget(card.open, 1);
  layout->addWidget(card.enabled, 0, Qt::AlignVCenter);
  layout->addWidget(card.chevron, 0, Qt::AlignVCenter);
  return widget;
}

void Overview::refresh() {
  const Configuration& config = model_.config();
  const std::optional<KeyboardSource>& detected = model_.detectedKeyboard();
  const PauseButtonFace pause = pauseButtonFace(config.paused);
  pause_->setText(qtText(pause.title));
  // Follows the title, which changes between pausing and resuming.
  pause_->setAccessibleName(pause_->text());
  pause_->setSymbol(pause.symbol);
  preview_->setRules(overviewKeyboardConfiguration(config, detected).rules,
                     overviewKeycaps(detected));
  setSteadyText(*count_, QString::fromStdString(enabledCountText(config)));
  const std::vector<FeatureCardFace> faces = featureCards(config, detected);
  // faces is indexed without a check, so featureCards() must return at least one face per card, in
  // the cards' order.
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    cards_[i].caption->setText(QString::fromStdString(faces[i].caption));
    cards_[i].enabled->setChecked(faces[i].on);
  }
  banner_->setVisible(model_.needsSetup());
  // The qualified name looks in the namespace and passes over any member of the class with the
  // same name.
  const ConfigurationBannerFace message = tarnwick::configurationBanner(
      model_.configurationMessage());
  // Set before the banner shows, because the wrapped text decides how much room the banner takes.
  configurationMessage_->setText(QString::fromStdString(message.text));
  showConfigurationBanner(message.visible);
}

// The message comes a moment after the click whose change could not be saved, while the pointer
// rests on what it clicked: the page scrolls by the room the message takes, so that nothing moves
// under the pointer. Where the whole page shows, room below it lets it scroll.
void Overview::showConfigurationBanner(bool shown) {
  // isHidden() tells whether the banner itself was hidden, not whether it can be seen, so the test
  // also holds while the page is put away. A refresh that leaves the state alone ends here and
  // does not scroll.
  if (shown == !configurationBanner_->isHidden()) return;
  if (!shown) {
    configurationBanner_->hide();
    setRoomBelow(0);
    return;
  }
  // Created before the banner shows, while the content still lies where the pointer found it.
  StillUnderPointer still(*this);
  configurationBanner_->show();
  // A positive result is the height the page could not scroll. If 14 is lacking, 14 goes into the
  // spacer at the foot, and the second call follows with that room in place.
  if (const int lacking = still.follow(); lacking > 0) {
    setRoomBelow(lacking);
    still.follow();
  }
}

void Overview::setRoomBelow(int height) {
  // An unchanged height needs no new layout.
  if (roomBelow_->sizeHint().height() == height) return;
  roomBelow_->changeSize(0, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
  // Changing the size of a spacer already in a layout does not tell the layout; without this call
  // the old height would stay in use.
  layout()->invalidate();
}

}  // namespace tarnwick
