// The .kqf reader on arbitrary bytes, in full and preview mode.
#include "base/Error.h"
#include "document/KQF.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  for (bool preview : {false, true}) {
    kq::TKQF doc;
    doc.PreviewOnly = preview;
    try {
      doc.LoadFromMemory(data, size, "fuzz.kqf");
      // Whatever loads must be consistent enough to composite and describe.
      for (auto &frame : doc.Frames) {
        frame->Dirty = !preview;
        doc.GetLayer(*frame, 0);
      }
    } catch (const kq::Error &) {
    }
  }
  return 0;
}
