#pragma once

#include "document/ChannelFile.h"
#include "raster/Image.h"

#include <QDialog>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kq {

class TImageView;

// What the two companion-file tools share: a file loaded twice (the unchanged source
// and the copy that takes the changes), the two pictures side by side that animate
// both at four frames a second, two labelled number boxes, Ok that writes the copy
// back over the file and Cancel (or the close box) that writes nothing.
class TCompanionToolForm : public QDialog {
  Q_OBJECT
public:
  static constexpr int PreviewSide = 185;

  ~TCompanionToolForm() override;

  // Set by the dialog's Ok button once the file was written.
  bool Accepted = false;

  TImageView *Image1 = nullptr; // unchanged, left
  TImageView *Image2 = nullptr; // changed, right
  // Checkerboards behind the two pictures, as large as the canvas shown.
  TImageView *ImageBack1 = nullptr;
  TImageView *ImageBack2 = nullptr;
  QLabel *Label1 = nullptr;
  QLabel *Label2 = nullptr;
  // A note under the two boxes, empty unless the tool has something to say.
  QLabel *Note = nullptr;
  QPushButton *Button1 = nullptr; // Ok
  QPushButton *Button2 = nullptr; // Cancel
  QTimer *Timer = nullptr;

  // Shows a write error; the dialog stays open, the file as it was.
  std::function<void(const QString &)> ReportError;

  // Shows frame PreviewFrame() of both copies and moves on to the next frame.
  void TimerTimer();
  // Writes the changed copy over the file and closes; a failed write is reported.
  void Button1Click();

  // The copies while the dialog holds a file (null once it closed).
  const TKQ_File *Source() const { return source_.get(); }
  const TKQ_File *Modified() const { return modified_.get(); }
  // The frame the timer shows next.
  int PreviewFrame() const { return previewFrame_; }

protected:
  TCompanionToolForm(QWidget *parent, const char *caption, const char *label1, const char *label2);

  // Reads the file into both copies (the old ones go first); throws kq::Error.
  void LoadCopies(const std::filesystem::path &fileName);
  // Lets both copies go and empties the pictures.
  void ReleaseCopies();
  // Re-shows the frame last shown, after a change of the copy.
  void RefreshPreview();
  // One frame of one copy as the picture shows it, at the given size.
  virtual Image RenderFrame(const TKQ_File &file, int index, int width, int height) const = 0;

  TKQ_File *MutableModified() { return modified_.get(); }
  QLineEdit *Edit1 = nullptr;
  QLineEdit *Edit2 = nullptr;

  void showEvent(QShowEvent *event) override;
  void done(int result) override;

private:
  void ShowFrame(int index);

  std::filesystem::path fileName_;
  std::unique_ptr<TKQ_File> source_;
  std::unique_ptr<TKQ_File> modified_;
  int previewFrame_ = 0;
  int shownFrame_ = -1;
};

} // namespace kq
