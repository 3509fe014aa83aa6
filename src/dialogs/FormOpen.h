#pragma once

#include "document/SpriteKind.h"
#include "raster/Image.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;

namespace kq {

class TKQF;
class TImageView;

// The open dialog: folders and sprite files as thumbnails of their first frame, an
// animated preview of the selected file and a strip of all its frames.
class TFrmOpen : public QDialog {
  Q_OBJECT
public:
  // iniPath: where the last folder is kept (empty: opendialog.ini in the state folder).
  explicit TFrmOpen(QWidget *parent = nullptr, std::filesystem::path iniPath = {});
  ~TFrmOpen() override;

  // Set by the dialog's Ok button; the caller reads it after the dialog closed.
  bool Accepted = false;
  // The file the user picked.
  QString ChosenFile;

  QComboBox *ShellComboBox = nullptr;
  QToolButton *UpFolderButton = nullptr;
  QListWidget *FileList = nullptr;
  QLineEdit *FileNameEdit = nullptr;
  QPushButton *OkButton = nullptr;
  QPushButton *CloseButton = nullptr;
  TImageView *CheckBGImage = nullptr;
  TImageView *PreviewImage = nullptr;
  QScrollArea *ScrollBox = nullptr;
  TImageView *PreviewAllImg = nullptr;
  QTimer *PreviewTimer = nullptr;

  // Shows a read error (a message box unless the program routes it elsewhere).
  std::function<void(const QString &)> ReportError;

  static bool IsSpriteFile(const QString &name);

  const std::filesystem::path &CurrentDirectory() const { return current_; }
  const std::filesystem::path &IniPath() const { return iniPath_; }
  void ChangeDirectory(const std::filesystem::path &path);
  void RefreshFileList();
  void OpenSelected();
  void ShowPreviewFrame();
  void ShowAllFrames();
  void PreviewTimerTimer();
  void FileListItemSelectionsChanged();
  void UpFolderButtonClick();
  void ShellComboBoxChange(int index);
  void ShellComboBoxKeyPress();
  void FileNameEditChange();

  // The thumbnail of sprite file number index of the listing, made on first use from
  // the file's first frame; null when the file could not be read (not tried again).
  const QImage *Thumbnail(int index);
  // How many files were read to make thumbnails since the dialog was created.
  int ThumbnailReads() const { return thumbnailReads_; }
  int PreviewFrameIndex() const { return previewFrame_; }
  const TKQF *PreviewDocument() const { return preview_.get(); }

protected:
  void showEvent(QShowEvent *event) override;
  void done(int result) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  struct TThumbSlot {
    std::filesystem::path File;
    TSpriteKind Kind = TSpriteKind::Other;
    bool Tried = false;
    QImage Picture; // null after a failed read
  };
  void ClearPreview();
  void FillComboBox();
  void Report(const QString &text);

  std::filesystem::path iniPath_;
  std::filesystem::path current_;
  std::filesystem::path lastListed_;
  bool listed_ = false;
  std::vector<TThumbSlot> thumbs_;
  std::unique_ptr<TKQF> preview_;
  int previewFrame_ = 0;
  Image previewPng_;
  int thumbnailReads_ = 0;
};

} // namespace kq
