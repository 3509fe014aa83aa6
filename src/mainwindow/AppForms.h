#pragma once

#include <memory>

namespace kq {

class TFrmMain;
class TFrmOpen;
class TFrmNew;
class TFrmSaveOptions;
class TFrmAbout;
class TFrmChangeOffset;
class TFrmZBufferChange;
class TFrmSHPImport;
class TFrmExportAnimation;

// The program's forms, created once at start in this order and reused: the main
// window first, then its dialogs, which it finds through its Forms field.
struct TAppForms {
  TAppForms();
  ~TAppForms();
  TAppForms(const TAppForms &) = delete;
  TAppForms &operator=(const TAppForms &) = delete;

  // Declared first so that it goes last: the dialogs are its children.
  std::unique_ptr<TFrmMain> Main;
  std::unique_ptr<TFrmOpen> Open;
  std::unique_ptr<TFrmNew> New;
  std::unique_ptr<TFrmSaveOptions> SaveOptions;
  std::unique_ptr<TFrmAbout> About;
  std::unique_ptr<TFrmChangeOffset> ChangeOffset;
  std::unique_ptr<TFrmZBufferChange> ZBufferChange;
  std::unique_ptr<TFrmSHPImport> SHPImport;
  std::unique_ptr<TFrmExportAnimation> ExportAnimation;
};

} // namespace kq
