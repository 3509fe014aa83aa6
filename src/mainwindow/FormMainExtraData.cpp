// The extra data points of the current frame in the side panel, and Copy Extra Data,
// which copies the points of every frame between two companion files.
#include "document/ChannelFile.h"
#include "editor/core/ExtraDataCommands.h"
#include "mainwindow/FormMain.h"
#include "tools/core/ExtraDataCopy.h"
#include "widgets/PathText.h"
#include "widgets/UserPrompts.h"

#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

namespace kq {

// Shows or hides the extra data panel to match the toggle state of its tool bar button, which
// BuildExtraDataPanel leaves hidden at the start.
void TFrmMain::EDPButtonClick() {
  ExtraDataPanel->setVisible(EDPButton->isChecked());
}

// Rebuilds the whole list from the current frame, one line per stored point, each turned into text
// with the sprite's width and height; with no frame the list is left empty. Clearing drops the
// selection, so callers select a row again themselves.
void TFrmMain::RefillExtraDataList() {
  // One update of the list for all lines.
  ExtraDataList->setUpdatesEnabled(false);
  ExtraDataList->clear();
  if (Ed.Frame != nullptr) {
    QStringList lines;
    for (size_t i = 0; i < Ed.Frame->ExtraPointCount(); ++i)
      lines << QString::fromStdString(ExtraDataLine(Ed.Frame->ExtraPoint(i), Ed.Width(), Ed.Height()));
    ExtraDataList->addItems(lines);
  }
  ExtraDataList->setUpdatesEnabled(true);
}

int TFrmMain::SelectedExtraDataRow() const {
  const QListWidgetItem *item = ExtraDataList->currentItem();
  // A current item that is no longer selected counts as no row, so -1 is returned both when the
  // list is empty and when the selection was cleared.
  return item != nullptr && item->isSelected() ? ExtraDataList->row(item) : -1;
}

void TFrmMain::ExtraDataListClick() {
  const int row = SelectedExtraDataRow();
  EDDeleteButton->setEnabled(row >= 0);
  // Edit and Delete both need a selected row, so Edit copies Delete's state.
  EDEditButton->setEnabled(EDDeleteButton->isEnabled());
  if (row < 0)
    return;
  // The fields are filled by parsing the row's text back, so they show exactly what the list
  // shows.
  const TShownPoint p = ParseExtraDataLine(ExtraDataList->item(row)->text().toStdString());
  EDX->setText(QString::number(p.X));
  EDY->setText(QString::number(p.Y));
  EDZ->setText(QString::number(p.Z));
}

TExtraDataPoint TFrmMain::FieldsPoint() const {
  // A value the point cannot hold is refused (kq::Error) before anything changes.
  return StoredPointFromFields(EDX->text().toStdString(), EDY->text().toStdString(),
                               EDZ->text().toStdString(), Ed.Width(), Ed.Height());
}

void TFrmMain::EDAddButtonClick() {
  if (Ed.Frame == nullptr)
    return;
  const TExtraDataPoint point = FieldsPoint();
  CommitPendingUndo();
  AddExtraDataPoint(Ed, point);
  // The points are part of the sprite: leaving it now must ask to save.
  NoteDocumentChange();
  HistoryChanged();
  RefillExtraDataList();
  // The new point is the last row: selecting it and running the click handler fills the fields and
  // turns Edit and Delete on.
  ExtraDataList->setCurrentRow(ExtraDataList->count() - 1);
  ExtraDataListClick();
}

void TFrmMain::EDEditButtonClick() {
  const int row = SelectedExtraDataRow();
  if (Ed.Frame == nullptr || row < 0)
    return;
  const TExtraDataPoint stored = FieldsPoint();
  CommitPendingUndo();
  // A false result means nothing was changed, so the document is not marked and the list keeps its
  // old text.
  if (!EditExtraDataPoint(Ed, static_cast<size_t>(row), stored))
    return;
  NoteDocumentChange();
  HistoryChanged();
  // Only the edited row is rewritten, so the list keeps its scroll position and its selection.
  ExtraDataList->item(row)->setText(QString::fromStdString(ExtraDataLine(stored, Ed.Width(), Ed.Height())));
  ExtraDataList->setCurrentRow(row);
  ExtraDataListClick();
}

void TFrmMain::EDDeleteButtonClick() {
  const int row = SelectedExtraDataRow();
  if (Ed.Frame == nullptr || row < 0)
    return;
  CommitPendingUndo();
  const int select = DeleteExtraDataPoint(Ed, static_cast<size_t>(row));
  NoteDocumentChange();
  HistoryChanged();
  RefillExtraDataList();
  // A negative result selects nothing, and the click handler below then turns Edit and Delete off.
  if (select >= 0)
    ExtraDataList->setCurrentRow(select);
  ExtraDataListClick();
}

void TFrmMain::CopyExtraData1Click() {
  OpenDialogKQs.Filter = QString::fromLatin1(CompanionFilesFilter);
  const QString sourceName =
      OpenDialogKQs.Execute(Prompts(), this, QStringLiteral("Copy Extra Data: the Source"));
  if (sourceName.isEmpty())
    return;
  // The source is read before the target is asked for; cancelling the second dialog drops it and
  // writes nothing.
  TKQ_File source('Z');
  source.LoadFromFile(ToPath(sourceName));
  const QString targetName =
      OpenDialogKQs.Execute(Prompts(), this, QStringLiteral("Copy Extra Data: the Target"));
  if (targetName.isEmpty())
    return;
  TKQ_File target('Z');
  target.LoadFromFile(ToPath(targetName));
  // Points are copied frame by frame, so the counts must match; on a mismatch the target file
  // stays untouched.
  if (source.FrameCount() != target.FrameCount()) {
    Prompts().ShowMessage(this, QString::fromLatin1(ProgramName),
                          QString::fromLatin1(ExtraDataFrameCountMessage));
    return;
  }
  const QString question =
      QString::fromStdString(CopyExtraDataQuestion(ToPath(sourceName), ToPath(targetName)));
  if (Prompts().Ask(this, QStringLiteral("Copy Extra Data"), question, TUserPrompts::TIcon::Question,
                    {TUserPrompts::TButton::Ok, TUserPrompts::TButton::Cancel}) != TUserPrompts::TButton::Ok)
    return;
  // The copy is made in memory and only the target is written back, under its own name; the source
  // file is never written.
  CopyExtraData(source, target);
  target.SaveToFile(ToPath(targetName));
}

} // namespace kq
