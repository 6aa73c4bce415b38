#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "models/input/Mapping.h"

class QLabel;
class QSpacerItem;
class QVBoxLayout;

namespace tarnwick {

class ChordChip;
class RuleMenuButton;

// A dark card that draws a small keyboard with the keys of one mapping rule lit: the rule's input
// chord on the keyboard typed on (`inputKeycaps`), or its output chord on a Mac keyboard. A menu
// in the header picks the rule; two chips under the keyboard switch between input and output and
// show each chord as text. The card only reads: the chosen rule and side are its own and are
// forgotten with it.
class KeyboardPreview : public QWidget {
 public:
  KeyboardPreview(std::vector<Mapping> rules, KeyboardKeycaps inputKeycaps,
                  QWidget* parent = nullptr);

  // New arguments from the host; the chosen rule and side are kept (the first rule shows when the
  // chosen one is gone).
  void setRules(std::vector<Mapping> rules, KeyboardKeycaps inputKeycaps);

  RuleMenuButton* ruleMenu() const { return ruleMenu_; }
  ChordChip* inputChip() const { return inputChip_; }
  ChordChip* outputChip() const { return outputChip_; }
  QLabel* ruleOffLabel() const { return ruleOff_; }
  // Whether a key with this legend is drawn lit; for tests and tools that read the diagram.
  bool isLit(const std::string& legend) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void select(const std::string& id);
  void showOutput(bool output);
  void refresh();
  QRectF diagramArea() const;

  std::vector<Mapping> rules_;
  KeyboardKeycaps inputKeycaps_;
  std::string selection_;
  bool output_ = false;

  QVBoxLayout* layout_;
  RuleMenuButton* ruleMenu_;
  QSpacerItem* diagram_;
  ChordChip* inputChip_;
  ChordChip* outputChip_;
  QLabel* ruleOff_;
  QWidget* chipsRow_;
};

}  // namespace tarnwick
