#pragma once

// Copy Extra Data: the extra data points of every frame of one companion file go to
// the same frame of another, which keeps its own frame offsets.
#include <filesystem>
#include <string>

namespace kq {

class TKQ_File;

// The refusal shown when the two files differ in frame count.
inline constexpr const char *ExtraDataFrameCountMessage =
    "KQ files contain different number of frames! Aborting!";

// The question asked before copying (file names without their folders).
std::string CopyExtraDataQuestion(const std::filesystem::path &source, const std::filesystem::path &target);

// Every target frame's extra block becomes a copy of the source frame's (size and
// bytes); the first four bytes, the frame offset, stay the target's own. Throws
// kq::Error with ExtraDataFrameCountMessage when the frame counts differ, changing
// nothing.
void CopyExtraData(const TKQ_File &source, TKQ_File &target);

// Loads both files, copies and writes the target back over itself. Nothing is written
// when the frame counts differ (the error names the target) or a file cannot be read.
void CopyExtraDataFile(const std::filesystem::path &source, const std::filesystem::path &target);

} // namespace kq
