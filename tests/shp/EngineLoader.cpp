/*
 * Decodes SHP sprite files into full-canvas frames the way the engine would, and throws
 * TEngineRefusal on any input the engine would fail on. EngineLoadShp tries the IsTD/LoadTD layout
 * first: an offset table whose entries carry a format byte, with LCW keyframes (0x80) and XOR
 * deltas (0x20, 0x40) over a base frame. It then tries the IsTS/LoadTS layout: 24-byte headers
 * that each place one rectangle on a canvas. Each frame comes back as a Width*Height plane of
 * bytes. All input reads go through TCursor and all output writes go through Cell, so any
 * out-of-range access refuses.
 */
#include "shp/EngineLoader.h"

#include <map>
#include <string>

namespace kqtest {

namespace {

using Bytes = std::vector<uint8_t>;

// Every rejection in this file ends here, as a thrown TEngineRefusal; the function never returns.
[[noreturn]] void Refuse(const std::string &why) {
  throw TEngineRefusal(why);
}

// The engine reads with .NET streams and arrays: any read or write outside them throws.
class TCursor {
public:
  // An offset past the end is accepted here; it refuses only on the first Byte call.
  TCursor(std::span<const uint8_t> data, int64_t at) : data_(data), at_(at) {
    if (at < 0)
      Refuse("a data offset points before the frame data");
  }
  uint8_t Byte() {
    if (at_ >= static_cast<int64_t>(data_.size()))
      Refuse("a frame's code runs past the end of the file");
    return data_[static_cast<size_t>(at_++)];
  }
  int Word() {
    // The low byte is read into its own statement because the order of two Byte calls in one
    // expression would be unspecified; bytes 0x34 0x12 give 0x1234.
    const int low = Byte();
    return low | (Byte() << 8);
  }
  int64_t At() const { return at_; }

private:
  std::span<const uint8_t> data_;
  int64_t at_;
};

// Writes and the reads of earlier output both go through this check, so a copy distance larger
// than the output written so far refuses instead of reading before the plane.
uint8_t &Cell(Bytes &plane, int64_t at) {
  if (at < 0 || at >= static_cast<int64_t>(plane.size()))
    Refuse("a frame's code writes outside its " + std::to_string(plane.size()) + "-byte plane");
  return plane[static_cast<size_t>(at)];
}

// These readers do no bounds checks; each caller checks the file size first.
uint32_t U16(std::span<const uint8_t> d, size_t at) {
  return static_cast<uint32_t>(d[at] | (d[at + 1] << 8));
}
uint32_t U32(std::span<const uint8_t> d, size_t at) {
  return U16(d, at) | (U16(d, at + 2) << 16);
}

// Format80: copies from earlier output are relative (0x00-0x7F) or absolute positions
// that must lie before the output position (0xC0-0xFD, 0xFF); only the relative copy
// stops at the plane's end, every other command must fit. The code needs its end command.
void DecodeLcw(std::span<const uint8_t> data, int64_t offset, Bytes &dest) {
  TCursor in(data, offset);
  int64_t out = 0;
  while (true) {
    const uint8_t b = in.Byte();
    if ((b & 0x80) == 0) {
      // For example, b = 0x25 gives count (0x20 >> 4) + 3 = 5 and distance (5 << 8) plus the next
      // byte.
      const int64_t count = ((b & 0x70) >> 4) + 3;
      const int64_t distance = ((b & 0x0F) << 8) + in.Byte();
      // This is the one command that may stop early: a relative copy past the plane's end ends
      // decoding, and the rest of the plane stays zero.
      if (out + count > static_cast<int64_t>(dest.size()))
        return;
      for (int64_t i = 0; i < count; ++i)
        Cell(dest, out + i) = Cell(dest, out - distance + i);
      out += count;
    } else if ((b & 0x40) == 0) {
      const int count = b & 0x3F;
      // 0x80 is the end command.
      if (count == 0)
        return;
      for (int i = 0; i < count; ++i)
        Cell(dest, out++) = in.Byte();
    } else if ((b & 0x3F) == 0x3E) {
      // 0xFE is a fill: a 16-bit count, then the value.
      const int count = in.Word();
      const uint8_t value = in.Byte();
      for (int i = 0; i < count; ++i)
        Cell(dest, out++) = value;
    } else {
      // 0xFF takes a 16-bit count; 0xC0-0xFD take the low six bits plus 3, so 0xC2 copies 5 bytes.
      const int count = (b & 0x3F) == 0x3F ? in.Word() : (b & 0x3F) + 3;
      int64_t from = in.Word();
      // from equal to out also refuses, because that byte has not been written yet.
      if (from >= out)
        Refuse("an absolute copy at " + std::to_string(out) + " reads from " + std::to_string(from));
      for (int i = 0; i < count; ++i)
        Cell(dest, out++) = Cell(dest, from++);
    }
  }
}

// Format40 over a copy of the base frame; the code needs its end command.
void DecodeXorDelta(std::span<const uint8_t> data, int64_t offset, Bytes &dest) {
  TCursor in(data, offset);
  int64_t out = 0;
  while (true) {
    const uint8_t b = in.Byte();
    const int count = b & 0x7F;
    if ((b & 0x80) == 0) {
      // A 0x00 command is a short XOR fill: a count byte, then the value.
      if (count == 0) {
        const int fill = in.Byte();
        const uint8_t value = in.Byte();
        for (int i = 0; i < fill; ++i)
          Cell(dest, out++) ^= value;
      } else {
        for (int i = 0; i < count; ++i)
          Cell(dest, out++) ^= in.Byte();
      }
    } else if (count != 0) {
      // A skip leaves the base frame's bytes as they are; a skip past the end refuses only at the
      // next write.
      out += count;
    } else {
      const int word = in.Word();
      // 0x80 0x00 0x00 ends the code.
      if (word == 0)
        return;
      if ((word & 0x8000) == 0) {
        out += word & 0x7FFF;
      } else if ((word & 0x4000) == 0) {
        for (int i = 0; i < (word & 0x3FFF); ++i)
          Cell(dest, out++) ^= in.Byte();
      } else {
        const uint8_t value = in.Byte();
        for (int i = 0; i < (word & 0x3FFF); ++i)
          Cell(dest, out++) ^= value;
      }
    }
  }
}

bool IsTD(std::span<const uint8_t> file) {
  if (file.size() < 2)
    return false;
  const uint32_t count = U16(file, 0);
  if (count == 0)
    return false;
  // end is the entry after the last frame; for count 3 it is 14 + 24 = 38.
  const size_t end = 14 + 8 * size_t{count};
  // The whole 32-bit word of entry n, format byte included, is the file size.
  if (end + 4 > file.size() || U32(file, end) != file.size() || file.size() < 18)
    return false;
  // Byte 17 is the high byte of frame 0's word, which is its format byte.
  const uint8_t first = file[17];
  return first == 0x20 || first == 0x40 || first == 0x80;
}

TEngineShp LoadTD(std::span<const uint8_t> file) {
  TEngineShp shp;
  shp.Layout = 1;
  const size_t count = U16(file, 0);
  shp.Width = static_cast<int>(U16(file, 6));
  shp.Height = static_cast<int>(U16(file, 8));
  struct THeader {
    uint32_t Offset;
    uint8_t Format;
    uint32_t Reference; // read as 16 bits
    int Base = -1;
    bool Done = false;
  };
  std::vector<THeader> headers;
  std::map<uint32_t, int> byOffset; // a dictionary keyed by data offset
  for (size_t i = 0; i < count; ++i) {
    const size_t at = 14 + 8 * i;
    const uint32_t word = U32(file, at);
    // The low 24 bits hold the file offset and the high byte holds the format; the reference is
    // the following 16-bit word.
    headers.push_back({word & 0xFFFFFF, static_cast<uint8_t>(word >> 24), U16(file, at + 4)});
    if (!byOffset.emplace(headers.back().Offset, static_cast<int>(i)).second)
      Refuse("frame " + std::to_string(i) + " shares data offset " + std::to_string(headers.back().Offset) +
             " with frame " + std::to_string(byOffset[headers.back().Offset]) +
             ": an item with the same key has already been added");
  }
  for (size_t i = 0; i < count; ++i) {
    THeader &h = headers[i];
    // A 0x20 frame uses the previous frame as its base; a 0x40 frame uses the frame whose data
    // offset equals its reference.
    if (h.Format == 0x20) {
      if (i == 0)
        Refuse("frame 0 is a delta over the frame before it");
      h.Base = static_cast<int>(i - 1);
    } else if (h.Format == 0x40) {
      const auto it = byOffset.find(h.Reference);
      if (it == byOffset.end())
        Refuse("frame " + std::to_string(i) + ": reference doesn't point to image data " +
               std::to_string(h.Offset) + "->" + std::to_string(h.Reference));
      h.Base = it->second;
    }
  }
  // The data begins after count + 2 table entries, since 14 + 8 * (count + 2) = 14 + 8 * count +
  // 16. Offsets are file positions, so one that points into the table gives a negative at, and
  // TCursor refuses it.
  const int64_t dataStart = 14 + 8 * static_cast<int64_t>(count) + 16;
  if (dataStart > static_cast<int64_t>(file.size()))
    Refuse("the offset table runs past the end of the file");
  const std::span<const uint8_t> data = file.subspan(static_cast<size_t>(dataStart));
  const size_t plane = static_cast<size_t>(shp.Width) * static_cast<size_t>(shp.Height);
  shp.Frames.assign(count, {});
  size_t depth = 0;
  // A base is decoded before the frame that uses it. depth counts nested calls; a reference cycle
  // keeps recursing because Done is set only at the end, so depth passes count and refuses.
  const auto decode = [&](auto &self, size_t i) -> void {
    THeader &h = headers[i];
    // A zero-size canvas leaves every frame empty and reads no frame data.
    if (h.Done || plane == 0)
      return;
    if (depth > count)
      Refuse("Format20/40 headers contain an infinite loop");
    const int64_t at = static_cast<int64_t>(h.Offset) - dataStart;
    if (h.Format == 0x80) {
      shp.Frames[i].assign(plane, 0);
      DecodeLcw(data, at, shp.Frames[i]);
    } else if (h.Format == 0x20 || h.Format == 0x40) {
      const auto base = static_cast<size_t>(h.Base);
      if (!headers[base].Done) {
        ++depth;
        self(self, base);
        --depth;
      }
      // The delta is XORed into a copy of the finished base frame.
      shp.Frames[i] = shp.Frames[base];
      DecodeXorDelta(data, at, shp.Frames[i]);
    } else {
      Refuse("frame " + std::to_string(i) + " has format " + std::to_string(h.Format));
    }
    h.Done = true;
  };
  for (size_t i = 0; i < count; ++i)
    decode(decode, i);
  return shp;
}

bool IsTS(std::span<const uint8_t> file) {
  // The first word must be zero, and the whole header table must fit.
  if (file.size() < 8 || U16(file, 0) != 0)
    return false;
  const size_t count = U16(file, 6);
  if (8 + 24 * count > file.size())
    return false;
  // Frames of 0 x 0 up to the first with a size are skipped; each must have a type.
  size_t f = 0;
  uint8_t type = 0;
  while (true) {
    const size_t at = 8 + 24 * f;
    // With count 0 the loop still reads frame 0's header, so a file shorter than 17 bytes refuses
    // here instead of being rejected.
    if (at + 9 > file.size())
      Refuse("the frame headers run past the end of the file");
    const uint32_t w = U16(file, at + 4);
    const uint32_t h = U16(file, at + 6);
    type = file[at + 8];
    if ((w == 0 || h == 0) && type == 0)
      return false;
    // The loop moves on only past frames of 0 x 0, and only while frames remain.
    if (!(w == 0 && h == 0) || ++f >= count)
      break;
  }
  // The file is accepted when every frame is 0 x 0, or when the first other frame has type 0 to 3.
  return f == count || type < 4;
}

TEngineShp LoadTS(std::span<const uint8_t> file) {
  TEngineShp shp;
  shp.Layout = 2;
  shp.Width = static_cast<int>(U16(file, 2));
  shp.Height = static_cast<int>(U16(file, 4));
  const size_t count = U16(file, 6);
  const size_t canvas = static_cast<size_t>(shp.Width) * static_cast<size_t>(shp.Height);
  for (size_t f = 0; f < count; ++f) {
    const size_t at = 8 + 24 * f;
    const int x = static_cast<int>(U16(file, at));
    const int y = static_cast<int>(U16(file, at + 2));
    const int w = static_cast<int>(U16(file, at + 4));
    const int h = static_cast<int>(U16(file, at + 6));
    const uint8_t format = file[at + 8];
    const uint32_t offset = U32(file, at + 20);
    Bytes plane(canvas, 0);
    // A zero offset leaves an all-zero plane.
    if (offset != 0) {
      // The engine decodes into a buffer of even width and height.
      const int dataWidth = w + w % 2;
      const int dataHeight = h + h % 2;
      Bytes frame(static_cast<size_t>(dataWidth) * static_cast<size_t>(dataHeight), 0);
      TCursor in(file, offset);
      if (format == 3) {
        for (int j = 0; j < h; ++j) {
          // Format 3 lines start with a length word that counts itself. Inside a line, a zero byte
          // is followed by the number of zeros to write.
          const int length = in.Word() - 2;
          if (length < 0)
            Refuse("frame " + std::to_string(f) + ": a zero-run line shorter than its length word");
          const int64_t lineEnd = in.At() + length;
          int64_t out = int64_t{dataWidth} * j;
          while (in.At() < lineEnd) {
            const uint8_t v = in.Byte();
            if (v == 0) {
              if (in.At() >= lineEnd)
                Refuse("frame " + std::to_string(f) + ": a zero run without its count");
              for (int k = in.Byte(); k > 0; --k)
                Cell(frame, out++) = 0;
            } else {
              Cell(frame, out++) = v;
            }
          }
        }
      } else {
        // Format 2 reads a single length word, before the first line, and uses it for every line;
        // other formats read w bytes per line. Rows start at a dataWidth stride, so a longer
        // length runs into the next row or refuses at the end of the buffer.
        const int length = format == 2 ? in.Word() - 2 : w;
        for (int j = 0; j < h; ++j)
          for (int i = 0; i < length; ++i)
            Cell(frame, int64_t{dataWidth} * j + i) = in.Byte();
      }
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
          // Only the right and bottom edges need checking, because x and y come from unsigned
          // 16-bit fields.
          if (x + i >= shp.Width || y + j >= shp.Height)
            Refuse("frame " + std::to_string(f) + " lies partly outside the canvas");
          plane[static_cast<size_t>(y + j) * static_cast<size_t>(shp.Width) + static_cast<size_t>(x + i)] =
              frame[static_cast<size_t>(j) * static_cast<size_t>(dataWidth) + static_cast<size_t>(i)];
        }
    }
    shp.Frames.push_back(std::move(plane));
  }
  return shp;
}

} // namespace

TEngineShp EngineLoadShp(std::span<const uint8_t> file) {
  // A file that both checks accept is loaded by LoadTD.
  if (IsTD(file))
    return LoadTD(file);
  if (IsTS(file))
    return LoadTS(file);
  Refuse("no SHP loader takes the file");
}

} // namespace kqtest
