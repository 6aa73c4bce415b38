/*
 * Shows the bundles of one folder in a dialog and blocks in its own event loop until the user
 * answers. Each row shows a short name and carries the full path, which is what the caller gets
 * back. Cancelling, closing or having no row chosen gives none.
 */
#include "platform/qt/QtApplicationChooser.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnwick {

namespace {

constexpr int kLocationRole = Qt::UserRole;

}  // namespace

std::optional<std::string> QtApplicationChooser::chooseApplication(const std::string& directory,
                                                                   const std::string& prompt) {
  // Owns the widgets below as its children, so the choice must be read before this function
  // returns.
  QDialog dialog;
  dialog.setObjectName(kDialogName);
  dialog.setWindowTitle(QString::fromStdString(directory));
  dialog.setModal(true);

  auto* list = new QListWidget(&dialog);
  list->setAccessibleName("Applications");
  for (const auto& location : bundles_.applications(directory)) {
    const QString path = QString::fromStdString(location);
    // Only the last suffix goes: "Some.Tool.app" is shown as "Some.Tool".
    auto* item = new QListWidgetItem(QFileInfo(path).completeBaseName(), list);
    item->setData(kLocationRole, path);
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
  auto* confirm = buttons->addButton(QString::fromStdString(prompt), QDialogButtonBox::AcceptRole);
  confirm->setAccessibleName(confirm->text());
  confirm->setDefault(true);
  buttons->button(QDialogButtonBox::Cancel)->setAccessibleName("Cancel");
  // Nothing can be confirmed until a row is current; an empty folder leaves only Cancel.
  confirm->setEnabled(false);
  QObject::connect(list, &QListWidget::currentItemChanged, confirm,
                   [confirm](QListWidgetItem* current) { confirm->setEnabled(current != nullptr); });
  // Activating a row accepts at once, without the confirm button.
  QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(list);
  layout->addWidget(buttons);
  dialog.resize(360, 320);

  if (dialog.exec() != QDialog::Accepted || !list->currentItem()) return std::nullopt;
  return list->currentItem()->data(kLocationRole).toString().toStdString();
}

}  // namespace tarnwick
