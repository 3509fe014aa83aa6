#pragma once

#include "shp/core/ShpImport.h"
#include "widgets/UserPrompts.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace kq {

class TFrameStrip;

// The SHP import: SHP frames mapped onto the frames of a companion-file sprite. The
// SHP strip runs across the top, the sprite strip across the bottom; a click on a
// strip picks a start frame (left button) or a count (any other), and the mapping
// list between them is replayed over the sprite. The form draws Import's state and
// passes the user's actions to it.
class TFrmSHPImport : public QDialog {
  Q_OBJECT
public:
  explicit TFrmSHPImport(QWidget *parent = nullptr);
  ~TFrmSHPImport() override;

  // Set by the dialog's Ok button once the files were written; the caller reads it
  // after the dialog closed.
  bool Accepted = false;

  // The files, the sprite being built, the mapping list and the mapping being edited.
  TSHPImport Import;

  QScrollArea *ScrollBox1 = nullptr;
  TFrameStrip *Image1 = nullptr; // the SHP's frames
  QScrollArea *ScrollBox2 = nullptr;
  TFrameStrip *Image2 = nullptr; // the sprite's frames
  QLabel *StartFrameLabel = nullptr;
  QLabel *CountLabel = nullptr;
  QLabel *DestFrameLabel = nullptr;
  QLabel *Count2Label = nullptr;
  QToolButton *PngSpeedButton1 = nullptr; // add the mapping
  QToolButton *DeleteButton = nullptr;    // delete the selected mapping
  QToolButton *PngSpeedButton2 = nullptr; // load a mapping file
  QListWidget *ListBox = nullptr;
  QCheckBox *HasShadowsCheck = nullptr;
  // Says so when "Has Shadows" is ticked but the sprite has no .kqs beside it.
  QLabel *ShadowsNote = nullptr;
  // The game palette the SHP's frames are drawn with, or that none was found.
  QLabel *PaletteLabel = nullptr;
  // The lines of the mapping list read last that import nothing (a count of 0).
  QLabel *StatusLabel = nullptr;
  QPushButton *Button2 = nullptr; // Ok
  QPushButton *Button1 = nullptr; // Cancel

  // The largest zoom the strips take when the window has room for larger frames.
  int MaxStripZoom = 4;
  // The strips' zoom and least heights for the boxes' present size.
  void FitStrips();

  // Messages and the mapping file chooser go through the caller's seam; without one,
  // through Qt's own. The seam is borrowed: the caller clears it before it goes.
  void SetPrompts(TUserPrompts *prompts) { prompts_.Lend(prompts); }
  TUserPrompts &Prompts() { return prompts_.Get(); }

  // Loads the SHP and the companion file and shows both strips, whose cells are drawn
  // as they come into view. Throws kq::Error (a file that cannot be read, a file that
  // is no SHP, a missing palette) and then holds nothing. A .import file beside the
  // SHP that cannot be used is reported, and the list starts empty. The files are read
  // behind a progress dialog; false when the user stopped that (nothing is held then).
  bool PrepareImport(const std::filesystem::path &shpFileName, const std::filesystem::path &targetFileName);
  // Frees the import once the dialog is done with it.
  void Release();

  // The SHP strip afresh, no cell drawn yet (after a successful PrepareImport).
  void DrawShpStrip();
  void UpdateFrameLabels();

  // Handlers; each reports its own errors in a message box.
  // A click on a frame of a strip: the left button picks the first frame of the range,
  // any other its last.
  void Image1MouseUp(Qt::MouseButton button, int frame);
  void Image2MouseUp(Qt::MouseButton button, int frame);
  void PngSpeedButton1Click();
  void ListBoxClick();
  void DeleteButtonClick();
  void PngSpeedButton2Click();
  void Button2Click();
  void Button1Click();

  static constexpr const char *MessageTitle = "SHP Import";
  static constexpr const char *MappingFileFilter = "*.import (*.import)";

protected:
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void BuildForm();
  void RefillList();
  void UpdateShadowsNote();
  void RunAction(const std::function<void()> &action);
  // Names the lines of the list read last that were left out, if any, in a message,
  // and those that import nothing in the status line.
  void ReportListLines(const std::filesystem::path &listFile);
  QImage ShpPicture(int frame);
  QImage SpritePicture(int frame);

  TFormPrompts prompts_;
};

} // namespace kq
