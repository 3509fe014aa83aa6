#pragma once

#include "shp/core/ShpExport.h"
#include "widgets/UserPrompts.h"

#include <QDialog>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace kq {

class TImageView;
class TKQF;

// File > Export > SHP: the sprite written as a game SHP file. The form holds the
// output's name, the layout, the palette (the one the reader will choose for the file
// from the palette folder, shown, or a chosen file) and an optional shadow sprite, and
// shows the first frame as the sprite has it and as the game will show it. Each change
// works the export out anew; Ok writes it, Cancel writes nothing. The sprite is only
// read.
class TFrmSHPExport : public QDialog {
  Q_OBJECT
public:
  explicit TFrmSHPExport(QWidget *parent = nullptr);
  ~TFrmSHPExport() override;

  // Set by Ok once the file was written.
  bool Accepted = false;

  QLineEdit *FileEdit = nullptr;
  QPushButton *FileButton = nullptr;
  // Where the layout and palette offered come from, or that the layout must be chosen.
  QLabel *DefaultsLabel = nullptr;
  QComboBox *LayoutBox = nullptr;      // Tiberian Sun / Red Alert 2, Tiberian Dawn / Red Alert
  QCheckBox *KeyFramesCheck = nullptr; // Tiberian Dawn / Red Alert: no Format40 deltas
  QRadioButton *FolderPaletteRadio = nullptr;
  QRadioButton *FilePaletteRadio = nullptr;
  QLineEdit *PaletteEdit = nullptr;
  QPushButton *PaletteButton = nullptr;
  QLabel *PaletteLabel = nullptr; // the palette the export uses
  QCheckBox *ShadowsCheck = nullptr;
  QLineEdit *ShadowsEdit = nullptr;
  QPushButton *ShadowsButton = nullptr;
  TImageView *SpritePreview = nullptr;
  TImageView *GamePreview = nullptr;
  QLabel *StatusLabel = nullptr; // the file to be written, or why it cannot be
  QPushButton *OkButton = nullptr;
  QPushButton *CancelButton = nullptr;

  // Where the palette folder is; empty for the program's own.
  std::filesystem::path PaletteFolder;

  // File choosers and messages go through the caller's seam; without one, Qt's own.
  // The seam is borrowed: the caller clears it before it goes.
  void SetPrompts(TUserPrompts *prompts) { prompts_.Lend(prompts); }
  TUserPrompts &Prompts() { return prompts_.Get(); }

  // Shows sprite (borrowed while the dialog is open) with outFile offered. The layout
  // and the palette are those of the SHP file outFile replaces, else of the one the
  // sprite was imported from (FindShpExportDefaults); without either the layout is left
  // to choose. Naming another file offers its defaults where the user has not chosen.
  // A shadow sprite beside the sprite's file (name_shadows.kqf, else name.kqs) is
  // offered, not ticked.
  void Prepare(const TKQF &sprite, const std::filesystem::path &outFile);
  // Forgets the sprite and the worked-out export.
  void Release();

  // Works the export out from the controls now (changes do it after a short pause).
  void Recompute();
  // The export as the controls describe it; empty when it cannot be made.
  const std::optional<TShpExport> &Prepared() const { return prepared_; }

  // Handlers.
  void FileButtonClick();
  void PaletteButtonClick();
  void ShadowsButtonClick();
  void OkButtonClick();

  static constexpr const char *Caption = "Export As SHP";

private:
  void BuildForm();
  void ScheduleRecompute();
  void UpdateControls();
  void ShowPreviews();
  void ShowProblem(const QString &text);
  std::filesystem::path OutFile() const;
  // Finds the defaults for outFile and sets the layout and palette the user has not
  // chosen from them.
  void ApplyDefaults(const std::filesystem::path &outFile);
  const TKQF *Shadows();

  const TKQF *sprite_ = nullptr;
  std::optional<TShpExport> prepared_;
  std::filesystem::path shadowsFile_;
  std::unique_ptr<TKQF> shadows_;
  std::filesystem::path confirmedFile_; // replacing it was agreed in the chooser
  TShpExportDefaults defaults_;
  std::filesystem::path defaultsFor_; // the file name the defaults were found for
  bool layoutChosen_ = false;         // by the user, so defaults leave it alone
  bool paletteChosen_ = false;
  QTimer *recomputeTimer_ = nullptr;
  TFormPrompts prompts_;
};

} // namespace kq
