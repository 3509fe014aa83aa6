#include "tools/core/ExtraDataCopy.h"

#include "base/Error.h"
#include "document/ChannelFile.h"

namespace kq {

std::string CopyExtraDataQuestion(const std::filesystem::path &source, const std::filesystem::path &target) {
  return "Copy Extra Data From " + source.filename().string() + " to " + target.filename().string() + " ?";
}

void CopyExtraData(const TKQ_File &source, TKQ_File &target) {
  if (source.FrameCount() != target.FrameCount())
    throw Error(ExtraDataFrameCountMessage);
  for (int i = 0; i < source.FrameCount(); ++i) {
    TChannelFrame &to = target.GetFrame(i);
    to.Extra = source.GetFrame(i).Extra;
    // The block's head is the frame's own offset, written there again on saving; it is
    // put there now so that the copy reads the same before and after.
    if (to.Extra.size() >= 4) {
      const auto x = static_cast<uint16_t>(to.X);
      const auto y = static_cast<uint16_t>(to.Y);
      to.Extra[0] = static_cast<uint8_t>(x & 0xFF);
      to.Extra[1] = static_cast<uint8_t>(x >> 8);
      to.Extra[2] = static_cast<uint8_t>(y & 0xFF);
      to.Extra[3] = static_cast<uint8_t>(y >> 8);
    }
  }
}

void CopyExtraDataFile(const std::filesystem::path &source, const std::filesystem::path &target) {
  TKQ_File from('Z');
  from.LoadFromFile(source);
  TKQ_File to('Z');
  to.LoadFromFile(target);
  if (from.FrameCount() != to.FrameCount())
    throw Error(target, ExtraDataFrameCountMessage);
  CopyExtraData(from, to);
  to.SaveToFile(target);
}

} // namespace kq
