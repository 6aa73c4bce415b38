/*
 * Draws two views of the same pair of permissions: a guided page that works on one step at a time,
 * and a compact checklist with a row for each. Both subscribe to the model and redraw from its
 * permissions when it reports that they changed, so the handlers that ask for access leave the
 * drawing to refresh(). On the guide, a "Set up" link stores the chosen step and calls refresh(),
 * which hands each card its face and remembers the current step for the primary button. Both
 * constructors build their widgets first and call refresh() last, since it writes to them.
 */
#include "views/pages/AccessSetup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/AppModel.h"
#include "views/kit/Accessibility.h"
#include "views/kit/BrandMark.h"
#include "views/kit/CardSurface.h"
#include "views/kit/ContinuousCorners.h"
#include "views/kit/DisclosureGroup.h"
#include "views/kit/Divider.h"
#include "views/kit/Fonts.h"
#include "views/kit/LinkButton.h"
#include "views/kit/PlainButton.h"
#include "views/kit/PushButton.h"
#include "views/kit/SettingRow.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/pages/PageServices.h"
#include "views/pages/PermissionIllustration.h"

namespace tarnwick {

namespace {

constexpr int kColumnWidth = 500;
constexpr int kAccessSetupSpacing = 14;
constexpr int kBadgeSide = 21;
constexpr qreal kCardRadius = 10;

// The guide speaks the system's language: its controls wear the system's accent.
ThemeColor systemTint() {
  return [](Appearance a) { return Theme::controlAccent(a); };
}

// Slot of a step in the two-element arrays cards_ and entries_: accessibility is 0 and anything
// else is 1. A third step would share slot 1, so the arrays and this mapping have to grow
// together.
std::size_t indexOf(AccessStep step) { return step == AccessStep::accessibility ? 0 : 1; }

// The numbered circle of a step, or a check once it is allowed. Decorative.
class StepBadge : public QWidget {
 public:
  explicit StepBadge(AccessStep step) : step_(step) {
    setFixedSize(kBadgeSide, kBadgeSide);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    markDecorative(*this);
  }
  void show(bool granted, bool current) {
    granted_ = granted;
    current_ = current;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Appearance appearance = Theme::appearance(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Granted comes before current: green for an allowed step, the accent for the current one, and
    // a dimmed secondary text colour for one still waiting.
    QColor fill = Theme::systemGreen(appearance);
    if (!granted_) {
      fill = current_ ? Theme::controlAccent(appearance) : Theme::secondaryText(appearance);
      // Scales the alpha the theme gave instead of replacing it: an opaque colour ends at 0.35,
      // one at 0.5 ends at 0.175.
      if (!current_) fill.setAlphaF(fill.alphaF() * 0.35f);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(rect());
    if (granted_) {
      paintSymbol(painter, rect(), "checkmark", 10, QFont::Bold, Qt::white);
      return;
    }
    QFont font = Fonts::caption();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, qtText(accessStepBadge(step_)));
  }

 private:
  AccessStep step_;
  bool granted_ = false;
  bool current_ = false;
};

// "Allowed" after its check, as a label shows its symbol, in the accent, read as "<permission>
// allowed". The switcher page shows its "Allowed" the same way.
QWidget* allowedMark(AccessStep step) {
  auto* mark = new QWidget;
  auto* layout = new QHBoxLayout(mark);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  QFont font = Fonts::caption();
  font.setBold(true);
  const auto accent = [](Appearance a) { return Theme::accent(a); };
  auto* text = new TintedText(QStringLiteral("Allowed"), font, accent);
  layout->addWidget(new SymbolView("checkmark.circle.fill", 10, QFont::Bold, accent));
  layout->addWidget(text);
  // The text alone would be read as "Allowed" without saying which permission, so the mark and its
  // text carry the same full name, such as "Screen Recording allowed".
  mark->setAccessibleName(QString::fromStdString(allowedAccessibleName(step)));
  text->setAccessibleName(mark->accessibleName());
  return mark;
}

}  // namespace

// Shared by the guide's primary button and the checklist's allow buttons. Any step other than
// accessibility is treated as screen recording.
void allowAccess(AppModel& model, AccessStep step) {
  if (step == AccessStep::accessibility) {
    model.openAccessSettings(false);
    return;
  }
  allowScreenRecording(model);
}

void revealApplication(AppModel& model) {
  const Platform& platform = model.platform();
  platform.workspace.activateFileViewerSelecting({platform.process.bundleLocation()});
}

// --- AccessSetup ---

// One step's card: its badge, title and status, and while it is current its explanation and
// picture, on a card ringed in the system accent.
class AccessSetup::StepCard : public QWidget {
 public:
  StepCard(AccessStep step, AccessSetup& page)
      : step_(step),
        badge_(new StepBadge(step)),
        allowed_(new TintedText(QStringLiteral("Allowed"), Fonts::system(10, QFont::Medium),
                                [](Appearance a) { return Theme::systemGreen(a); })),
        setUp_(new LinkButton(QStringLiteral("Set up"), Fonts::caption())),
        details_(new QWidget) {
    allowed_->setAccessibleName(QString::fromStdString(allowedAccessibleName(step)));
    setUp_->setTint(systemTint());
    setUp_->setAccessibleName("Set up " + qtText(accessStepTitle(step)));
    // The page is the context object, so the connection ends with it. The choice is stored before
    // refresh(), which reads chosen_ to decide the current step; this card then opens and the one
    // that was current closes.
    connect(setUp_, &QAbstractButton::clicked, &page, [&page, step] {
      page.chosen_ = step;
      page.refresh();
    });

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(9);
    header->addWidget(badge_);
    header->addWidget(plainLabel(qtText(accessStepTitle(step)), Fonts::headline()));
    header->addStretch();
    header->addWidget(allowed_);
    header->addWidget(setUp_);

    auto* explanation = wrappedLabel(qtText(accessStepExplanation(step)), Fonts::callout(),
                                     TextTone::secondary);
    auto* detailsLayout = new QVBoxLayout(details_);
    // Indents the details to start under the title: the badge's 21 plus the header's spacing of 9
    // gives 30. Changing the header's spacing means changing this 9 too.
    detailsLayout->setContentsMargins(kBadgeSide + 9, 0, 0, 0);
    detailsLayout->setSpacing(10);
    detailsLayout->addWidget(explanation);
    detailsLayout->addWidget(new PermissionIllustration(step));

    layout_ = new QVBoxLayout(this);
    layout_->setSpacing(9);
    layout_->addLayout(header);
    layout_->addWidget(details_);
  }

  // Applies a face worked out by stepCards(). At most one of the label and the link is visible:
  // the current card has status none and shows neither, since the footer's button acts for it. The
  // name hides QWidget::show(), so a call through a StepCard has to pass a face.
  void show(const StepCardFace& face) {
    current_ = face.isCurrent;
    badge_->show(face.granted, face.isCurrent);
    allowed_->setVisible(face.status == StepStatus::allowed);
    setUp_->setVisible(face.status == StepStatus::setUpLink);
    details_->setVisible(face.isCurrent);
    // The open card gets 14 above and below, a closed one 11; the 15 at the sides stays, so that
    // titles keep their place.
    const int vertical = face.isCurrent ? 14 : 11;
    layout_->setContentsMargins(15, vertical, 15, vertical);
    update();
  }

  LinkButton* setUpLink() const { return setUp_; }
  TintedText* allowedLabel() const { return allowed_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Appearance appearance = Theme::appearance(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (current_) {
      fillContinuous(painter, rect(), kCardRadius, Theme::card(appearance));
      strokeContinuousInside(painter, rect(), kCardRadius, Theme::controlAccent(appearance), 1.5);
    } else {
      fillContinuous(painter, rect(), kCardRadius, Theme::foreground(appearance, 0.035));
      strokeContinuousInside(painter, rect(), kCardRadius, Theme::line(appearance), 1);
    }
  }

 private:
  AccessStep step_;
  StepBadge* badge_;
  TintedText* allowed_;
  LinkButton* setUp_;
  QWidget* details_;
  QVBoxLayout* layout_;
  bool current_ = false;
};

// Stacks the title, a card for each step, the help, the footer and the reopen line in one column.
// Buttons and cards are created before the model is observed, so a notification cannot reach a
// card that does not exist yet.
AccessSetup::AccessSetup(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      later_(new PushButton(QStringLiteral("Set up later"))),
      primary_(new PushButton(QString())),
      reopen_(plainLabel(QStringLiteral("Reopen Tarnwick if macOS asks."), Fonts::caption(),
                         TextTone::secondary)) {
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(3);
  texts->addWidget(
      plainLabel(QStringLiteral("Set up Tarnwick access"), Fonts::system(20, QFont::DemiBold)));
  texts->addWidget(
      plainLabel(QStringLiteral("Turn on Tarnwick in System Settings → Privacy & Security."),
                 Fonts::callout(), TextTone::secondary));
  auto* brand = new BrandMark;
  brand->setFixedSize(48, 48);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(0, 0, 0, 0);
  header->setSpacing(12);
  header->addWidget(brand);
  header->addLayout(texts, 1);

  // "Can’t find Tarnwick in Settings?", collapsed until opened.
  auto* helpContent = new QWidget;
  auto* helpText = wrappedLabel(
      QStringLiteral("Use the + button to add this copy of Tarnwick. Replace an older entry if "
                     "necessary."),
      Fonts::caption());
  auto* showApp = new LinkButton(QStringLiteral("Show app in Finder"), Fonts::caption());
  showApp->setTint(systemTint());
  connect(showApp, &QAbstractButton::clicked, this, [this] { revealApplication(model_); });
  auto* helpContentLayout = new QVBoxLayout(helpContent);
  helpContentLayout->setContentsMargins(0, 4, 0, 0);
  helpContentLayout->setSpacing(5);
  helpContentLayout->addWidget(helpText);
  helpContentLayout->addWidget(showApp);
  help_ = new DisclosureGroup(QStringLiteral("Can’t find Tarnwick in Settings?"), helpContent);
  help_->header()->setFont(Fonts::caption());

  primary_->setTint(systemTint());
  primary_->setAutoDefault(true);
  primary_->setDefault(true);
  connect(primary_, &QAbstractButton::clicked, this, &AccessSetup::primaryAction);
  connect(later_, &QAbstractButton::clicked, this, [this] { model_.setPage(Section::overview); });
  // The Return key presses the primary button wherever the focus is on the page.
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
    // Return and the keypad's Enter are separate keys in Qt, so each has its own shortcut. Both
    // end in click(), which takes the same path as a press with the mouse.
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, primary_, &QAbstractButton::click);
  }
  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(0, 0, 0, 0);
  footer->addWidget(later_);
  footer->addStretch();
  footer->addWidget(primary_);

  auto* column = new QWidget;
  column->setMaximumWidth(kColumnWidth);
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  columnLayout->setSpacing(kAccessSetupSpacing);
  columnLayout->addLayout(header);
  for (AccessStep step : kAccessSteps) {
    cards_[indexOf(step)] = new StepCard(step, *this);
    columnLayout->addWidget(cards_[indexOf(step)]);
  }
  columnLayout->addWidget(help_);
  columnLayout->addWidget(new Divider);
  columnLayout->addLayout(footer);
  columnLayout->addWidget(reopen_);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addStretch();
  // The column takes the width first, up to its maximum of 500, and the stretches share what is
  // left: on a page 800 wide that is 150 at each side.
  layout->addWidget(column, 1);
  layout->addStretch();

  // The callback captures this, so the subscription is kept in a member of the page. Other kinds
  // of change are ignored, as refresh() reads only the permissions from the model.
  modelChanges_ = model_.observe([this](AppModel::Change change) {
    if (change == AppModel::Change::permissions) refresh();
  });
  // Gives the primary button its first title and the cards their first faces; they were built
  // without either.
  refresh();
}

// Works from the permissions as they are now, so it can differ from shownCurrent_ until the next
// refresh. The tarnwick:: is needed because this method hides the free function of the same name.
std::optional<AccessStep> AccessSetup::currentStep() const {
  return tarnwick::currentStep(chosen_, model_.permissions());
}

QWidget* AccessSetup::stepCard(AccessStep step) const { return cards_[indexOf(step)]; }

LinkButton* AccessSetup::setUpLink(AccessStep step) const {
  return cards_[indexOf(step)]->setUpLink();
}

TintedText* AccessSetup::allowedLabel(AccessStep step) const {
  return cards_[indexOf(step)]->allowedLabel();
}

void AccessSetup::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  primary_->setFocus(Qt::OtherFocusReason);
}

// chosen_ is not cleared here: once its permission is granted, the calculation passes over it to
// the first missing step. Choosing Screen Recording and granting it while Accessibility is missing
// makes Accessibility current. The old choice counts again if its permission is withdrawn.
void AccessSetup::refresh() {
  const AccessPermissions permissions = model_.permissions();
  for (const StepCardFace& face : stepCards(chosen_, permissions))
    cards_[indexOf(face.step)]->show(face);
  // Remembered so that the button acts on the step named in its title, even if the permissions
  // have changed since.
  shownCurrent_ = currentStep();
  const AccessFooterFace footer = accessFooter(shownCurrent_);
  primary_->setText(QString::fromStdString(footer.primaryTitle));
  primary_->setAccessibleName(primary_->text());
  // The title can go from "Allow Screen Recording…" to "Done", so the footer has to measure the
  // button again.
  primary_->updateGeometry();
  later_->setVisible(footer.showsSetUpLater);
  help_->setVisible(footer.showsHelp);
  reopen_->setVisible(footer.showsHelp);
}

void AccessSetup::primaryAction() {
  // No current step means that both permissions were granted at the last refresh and the button
  // reads "Done".
  if (!shownCurrent_) {
    model_.setPage(Section::overview);
    return;
  }
  allowAccess(model_, *shownCurrent_);
}

// --- PermissionChecklist ---

PermissionChecklist::PermissionChecklist(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      hint_(wrappedLabel(
          QStringLiteral(
              "If Tarnwick is missing, use the + button to add it. If an older copy is already "
              "enabled, replace it with this copy. Reopen Tarnwick if macOS asks."),
          Fonts::caption(), TextTone::secondary)),
      showApp_(new LinkButton(QStringLiteral("Show app in Finder"), Fonts::caption())) {
  auto* rows = new QWidget;
  auto* rowsLayout = new QVBoxLayout(rows);
  rowsLayout->setContentsMargins(0, 0, 0, 0);
  rowsLayout->setSpacing(0);
  for (AccessStep step : kAccessSteps) {
    Entry& entry = entries_[indexOf(step)];
    entry.allow = new PushButton(QString::fromStdString(allowButtonTitle(step)));
    connect(entry.allow, &QAbstractButton::clicked, this,
            [this, step] { allowAccess(model_, step); });
    entry.allowed = allowedMark(step);
    // The button and the mark share one control in the row; refresh() shows exactly one of them.
    auto* control = new QWidget;
    auto* controlLayout = new QHBoxLayout(control);
    controlLayout->setContentsMargins(0, 0, 0, 0);
    controlLayout->addWidget(entry.allow);
    controlLayout->addWidget(entry.allowed);
    const QString title = qtText(accessStepTitle(step));
    auto* row = new SettingRow(title, QString(), control);
    entry.detail = row->detailLabel();
    if (step != kAccessSteps[0]) rowsLayout->addWidget(new Divider);
    rowsLayout->addWidget(row);
  }
  showApp_->setToolTip(
      plainToolTip(QString::fromStdString(model_.platform().process.bundleLocation())));
  connect(showApp_, &QAbstractButton::clicked, this, [this] { revealApplication(model_); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  layout->addWidget(cardSurface(rows));
  layout->addWidget(hint_);
  layout->addWidget(showApp_);

  modelChanges_ = model_.observe([this](AppModel::Change change) {
    if (change == AppModel::Change::permissions) refresh();
  });
  refresh();
}

PushButton* PermissionChecklist::allowButton(AccessStep step) const {
  return entries_[indexOf(step)].allow;
}

QWidget* PermissionChecklist::allowedBadge(AccessStep step) const {
  return entries_[indexOf(step)].allowed;
}

QLabel* PermissionChecklist::detailLabel(AccessStep step) const {
  return entries_[indexOf(step)].detail;
}

// Sets each row from its own grant. With Accessibility granted and Screen Recording missing, the
// first row shows "Allowed" and the second its button.
void PermissionChecklist::refresh() {
  const AccessPermissions permissions = model_.permissions();
  for (AccessStep step : kAccessSteps) {
    Entry& entry = entries_[indexOf(step)];
    const bool granted = isGranted(step, permissions);
    entry.detail->setText(qtText(checklistDetail(step, granted)));
    entry.allow->setVisible(!granted);
    entry.allowed->setVisible(granted);
  }
  // These two follow the model's own needsSetup() and not the grants read in the loop.
  hint_->setVisible(model_.needsSetup());
  showApp_->setVisible(model_.needsSetup());
}

}  // namespace tarnwick
