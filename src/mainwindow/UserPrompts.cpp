/*
 * Implements TUserPrompts with Qt's own modal widgets. Ask turns the portable button and icon
 * enums into QMessageBox values through ToStandard and ToIcon, and turns the pressed standard
 * button back into a TButton. Both file choosers set a QFileDialog up for opening or for saving
 * and hand it to RunFileDialog, which applies the filter list, runs the dialog and reports both
 * the file and the filter chosen.
 */
#include "mainwindow/UserPrompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace kq {

namespace {

QMessageBox::StandardButton ToStandard(TUserPrompts::TButton b) {
  switch (b) {
  case TUserPrompts::TButton::Ok:
    return QMessageBox::Ok;
  case TUserPrompts::TButton::Cancel:
    return QMessageBox::Cancel;
  case TUserPrompts::TButton::Yes:
    return QMessageBox::Yes;
  case TUserPrompts::TButton::No:
    return QMessageBox::No;
  }
  // Reached only for a value outside the four named buttons; it falls back to Ok.
  return QMessageBox::Ok;
}

QMessageBox::Icon ToIcon(TUserPrompts::TIcon icon) {
  switch (icon) {
  case TUserPrompts::TIcon::None:
    return QMessageBox::NoIcon;
  case TUserPrompts::TIcon::Information:
    return QMessageBox::Information;
  case TUserPrompts::TIcon::Warning:
    return QMessageBox::Warning;
  case TUserPrompts::TIcon::Error:
    return QMessageBox::Critical;
  case TUserPrompts::TIcon::Question:
    return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// Runs a configured file dialog; the chosen file or an empty string.
QString RunFileDialog(QFileDialog &dialog, const QString &filter, int *filterIndex) {
  // Qt's own widget is shown instead of the platform's dialog.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // SkipEmptyParts drops empty pieces: "A;;B;;" gives two filters, and index 1 selects B. An empty
  // filter string gives no filters, so no index is applied.
  const QStringList filters = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
  dialog.setNameFilters(filters);
  if (filterIndex != nullptr && *filterIndex >= 0 && *filterIndex < filters.size())
    dialog.selectNameFilter(filters[*filterIndex]);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // The chosen filter is written back even after a cancel, so the caller keeps the user's last
  // choice. A selected filter not found in the list (-1) leaves the index as it was.
  if (filterIndex != nullptr) {
    const auto index = filters.indexOf(dialog.selectedNameFilter());
    if (index >= 0)
      *filterIndex = static_cast<int>(index);
  }
  // Only the first selected file is returned; an empty selection counts as a cancel.
  if (!accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().constFirst();
}

} // namespace

TUserPrompts::TButton TQtPrompts::Ask(QWidget *parent, const QString &title, const QString &text, TIcon icon,
                                      const std::vector<TButton> &buttons) {
  // Starting with NoButton means only the requested buttons appear.
  QMessageBox box(ToIcon(icon), title, text, QMessageBox::NoButton, parent);
  for (TButton b : buttons)
    box.addButton(ToStandard(b));
  // A result matching none of the requested buttons, as when the box is closed otherwise, gives
  // Cancel, or the only button for a one-button box such as ShowMessage's Ok.
  const int result = box.exec();
  for (TButton b : buttons)
    if (result == ToStandard(b))
      return b;
  return buttons.size() == 1 ? buttons.front() : TButton::Cancel;
}

QString TQtPrompts::ChooseOpenFile(QWidget *parent, const QString &caption, const QString &startPath,
                                   const QString &filter, int *filterIndex) {
  QFileDialog dialog(parent, caption, startPath);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // ExistingFile accepts only a file that already exists.
  dialog.setFileMode(QFileDialog::ExistingFile);
  return RunFileDialog(dialog, filter, filterIndex);
}

QString TQtPrompts::ChooseSaveFile(QWidget *parent, const QString &caption, const QString &startPath,
                                   const QString &filter, const QString &defaultSuffix, int *filterIndex) {
  QFileDialog dialog(parent, caption, startPath);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // QFileDialog appends this suffix to a typed name that has none.
  dialog.setDefaultSuffix(defaultSuffix);
  return RunFileDialog(dialog, filter, filterIndex);
}

bool TQtPrompts::RunDialog(QDialog &dialog) {
  return dialog.exec() == QDialog::Accepted;
}

} // namespace kq
