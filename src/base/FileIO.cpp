/*
 * Reads and writes whole files for the program. FileReader serves sequential reads either from a
 * stdio stream or from bytes in memory, checking each request against the size known at opening,
 * so that a short file becomes an error naming the part being read. AtomicFileWriter creates a
 * fresh temporary file beside the target and fills it through a 1 MiB stdio buffer. finish()
 * flushes it, syncs it and closes it, and commit() renames it over the target and syncs the
 * folder, using the FileSync calls. Any failure before the rename removes the temporary file, and
 * so does the destructor unless commit() got past the rename. Each system step first asks
 * InjectedFault, so that tests can make it fail.
 */
#include "base/FileIO.h"

#include "base/Error.h"
#include "base/FileFaults.h"
#include "base/FileSync.h"
#include "base/TempFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

namespace kq {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText() {
  return std::strerror(errno);
}

// On Windows _wfopen takes wide strings, so the narrow mode is widened character by character; the
// path's native form is already wide there.
std::FILE *OpenFile(const fs::path &path, const char *mode) {
#ifdef _WIN32
  std::wstring wmode(mode, mode + std::strlen(mode));
  return _wfopen(path.c_str(), wmode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

// Positions with 64-bit offsets, because plain fseek takes a long, which is 32 bits on Windows and
// could not reach past 2 GiB.
bool Seek64(std::FILE *f, uint64_t pos) {
#ifdef _WIN32
  return _fseeki64(f, static_cast<long long>(pos), SEEK_SET) == 0;
#else
  return fseeko(f, static_cast<off_t>(pos), SEEK_SET) == 0;
#endif
}

// Each writer's own stdio buffer, installed by setvbuf in open() and freed only after the stream
// is closed.
constexpr size_t kWriteBuffer = size_t{1} << 20;

} // namespace

std::vector<uint8_t> ReadFileBytes(const fs::path &path, uint64_t maxBytes) {
  FileReader reader(path);
  // The check comes before the vector exists, so nothing is allocated for a refused file; with the
  // default limit of 2^31, a 3 GiB file throws here.
  if (reader.size() > maxBytes)
    throw Error(path, "file is too large (" + std::to_string(reader.size()) + " bytes)");
  std::vector<uint8_t> bytes(static_cast<size_t>(reader.size()));
  reader.read(bytes.data(), bytes.size(), "file contents");
  return bytes;
}

FileReader::FileReader(const fs::path &path) : path_(path) {
  std::error_code ec;
  if (fs::is_directory(path, ec))
    throw Error(path, "is a folder, not a file");
  // An injected fault sets errno and leaves file_ null, so the check below reports it exactly as a
  // real failure to open.
  if (const int e = InjectedFault(TFileStep::Open, path)) {
    errno = e;
  } else {
    file_ = OpenFile(path, "rb");
  }
  if (file_ == nullptr)
    throw IoError(path, "cannot open for reading: " + ErrnoText());
  const auto size = fs::file_size(path, ec);
  if (ec) {
    // A constructor that throws gets no destructor call, so the stream opened above must be closed
    // here.
    std::fclose(file_);
    throw IoError(path, "cannot read the file size: " + ec.message());
  }
  size_ = size;
}

FileReader::FileReader(const uint8_t *data, size_t size, fs::path name)
    : path_(std::move(name)), memory_(data), size_(size) {}

FileReader::~FileReader() {
  if (file_ != nullptr)
    std::fclose(file_);
}

void FileReader::read(void *dst, size_t n, const char *what) {
  // Checked before anything is copied or read, so a failed request leaves pos_ where it was.
  if (n > remaining())
    throw Error(path_, std::string("file ends inside the ") + what + " (needs " + std::to_string(n) +
                           " bytes at offset " + std::to_string(pos_) + ", the file has " +
                           std::to_string(remaining()) + " left)");
  if (memory_ != nullptr) {
    if (n != 0)
      std::memcpy(dst, memory_ + pos_, n);
  } else if (n != 0) {
    if (const int e = InjectedFault(TFileStep::Read, path_)) {
      // ENOMEM is turned into std::bad_alloc so that tests can make a read run out of memory.
      if (e == ENOMEM)
        throw std::bad_alloc();
      errno = e;
      throw IoError(path_, std::string("read error in the ") + what + ": " + ErrnoText());
    }
    if (std::fread(dst, 1, n, file_) != n)
      throw IoError(path_, std::string("read error in the ") + what + ": " + ErrnoText());
  }
  pos_ += n;
}

void FileReader::seek(uint64_t pos) {
  // Seeking to exactly size_ is allowed (the end of the data); skip() comes through here, so
  // skipping past the end throws.
  if (pos > size_)
    throw Error(path_, "file ends before offset " + std::to_string(pos));
  // Readers over memory only move pos_.
  if (memory_ == nullptr && !Seek64(file_, pos))
    throw IoError(path_, "cannot seek: " + ErrnoText());
  pos_ = pos;
}

AtomicFileWriter::AtomicFileWriter(fs::path target) : target_(std::move(target)) {
  // Before the new file takes its room: killed saves of a big sprite can fill a disk.
  RemoveStaleTempFiles(target_);
  open();
}

AtomicFileWriter::AtomicFileWriter(fs::path target, TKeepStale) : target_(std::move(target)) {
  open();
}

void AtomicFileWriter::open() {
  std::error_code ec;
  const fs::path folder = target_.parent_path();
  if (!folder.empty()) {
    fs::create_directories(folder, ec);
    if (ec)
      throw IoError(target_, "cannot create the folder: " + ec.message());
  }
  if (fs::is_directory(target_, ec))
    throw Error(target_, "is a folder, not a file");
  // Up to 16 names are tried: EEXIST means the name was taken and a new one is drawn, while any
  // other errno stops at once, since another name would not help; the last errno words the
  // message.
  for (int attempt = 0; attempt < 16 && file_ == nullptr; ++attempt) {
    temp_ = TempFileName(target_);
    file_ = CreateNewFile(temp_);
    if (file_ == nullptr && errno != EEXIST)
      break;
  }
  if (file_ == nullptr)
    throw IoError(target_, "cannot create a file in that folder: " + ErrnoText());
  buffer_ = std::make_unique_for_overwrite<char[]>(kWriteBuffer); // touched only as far as used
  std::setvbuf(file_, buffer_.get(), _IOFBF, kWriteBuffer);
}

AtomicFileWriter::~AtomicFileWriter() {
  if (file_ != nullptr)
    std::fclose(file_);
  // temp_ is empty when fail() or a failed rename has already removed the file.
  if (!committed_ && !temp_.empty()) {
    std::error_code ec;
    fs::remove(temp_, ec);
  }
}

void AtomicFileWriter::fail(const std::string &what, const std::string &reason) {
  if (file_ != nullptr)
    std::fclose(file_);
  // A null file_ makes every later write() or finish() throw, and a cleared temp_ keeps the
  // destructor from removing the path again.
  file_ = nullptr;
  buffer_.reset();
  std::error_code ec;
  fs::remove(temp_, ec);
  temp_.clear();
  throw IoError(target_, what + ": " + reason + " (the old file is unchanged)");
}

void AtomicFileWriter::write(const void *data, size_t n) {
  if (file_ == nullptr)
    throw Error(target_, "write after the file was closed");
  // Zero-length writes skip the fault hook and fwrite but still go through the position
  // bookkeeping.
  if (n != 0) {
    if (const int e = InjectedFault(TFileStep::Write, target_))
      fail("cannot write", std::strerror(e));
    if (std::fwrite(data, 1, n, file_) != n)
      fail("cannot write", ErrnoText());
  }
  // pos_ mirrors the stream position, which lets writeAt() skip the seek for adjacent writes.
  pos_ += n;
}

void AtomicFileWriter::writeAt(uint64_t offset, const void *data, size_t n) {
  if (file_ == nullptr)
    throw Error(target_, "write after the file was closed");
  // Seeking flushes the buffer, so runs of adjacent writes keep to one position.
  if (offset != pos_) {
    if (!Seek64(file_, offset))
      fail("cannot seek", ErrnoText());
    pos_ = offset;
  }
  write(data, n);
}

void AtomicFileWriter::finish() {
  // Without this, a commit() after an explicit finish() would find the stream already closed and
  // throw.
  if (finished_)
    return;
  if (file_ == nullptr)
    throw Error(target_, "finish after the file was closed");
  if (std::fflush(file_) != 0)
    fail("cannot write", ErrnoText());
  // On the disk before it takes the target's name: after a power cut the name must not
  // lead to a file whose blocks never arrived.
  if (const std::error_code ec = SyncFile(file_, temp_))
    fail("cannot flush the file to the disk", ec.message());
  std::FILE *f = file_;
  // Cleared before fclose, so that fail() below does not close the same stream a second time.
  file_ = nullptr;
  const bool closed = std::fclose(f) == 0;
  // The reason is read straight after fclose, before freeing the buffer can change errno.
  const std::string why = closed ? std::string() : ErrnoText();
  buffer_.reset(); // the stream used it until it was closed
  if (!closed)
    fail("cannot write", why);
  finished_ = true;
}

void AtomicFileWriter::commit() {
  if (committed_)
    throw Error(target_, "commit after the file was replaced");
  finish();
  // On failure the temporary file is removed and committed_ stays false, so the target keeps its
  // old contents.
  if (const std::error_code ec = RenameOver(temp_, target_)) {
    std::error_code ignored;
    fs::remove(temp_, ignored);
    temp_.clear();
    throw IoError(target_, "cannot replace the file: " + ec.message() + " (the old file is unchanged)");
  }
  // Set before the folder flush because the target is already replaced: a later throw must not
  // lead the destructor to act as if nothing were committed, and a second commit() is refused.
  committed_ = true;
  if (const std::error_code ec = SyncFolder(target_.parent_path()))
    throw IoError(target_, "the file was written, but its folder cannot be flushed to the disk: " +
                               ec.message() + " (the new file may not survive a power cut)");
}

void WriteFileAtomic(const fs::path &target, const void *data, size_t n) {
  // If write() or commit() throws, the writer's destructor removes the temporary file.
  AtomicFileWriter writer(target);
  writer.write(data, n);
  writer.commit();
}

namespace {

// Where the extension of the file name starts: at its last dot, also when that is the
// name's first character (a file named ".kqf" is a .kqf file); npos when there is none.
size_t ExtensionStart(const fs::path::string_type &name) {
  using Char = fs::path::value_type;
  // "." and ".." have no extension; for other names the last dot counts: "hero.p16" gives 4,
  // ".kqf" gives 0, "hero" gives npos.
  if (name.empty() || name == fs::path::string_type(1, Char('.')) ||
      name == fs::path::string_type(2, Char('.')))
    return fs::path::string_type::npos;
  return name.rfind(Char('.'));
}

} // namespace

bool FileExists(const fs::path &path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::string LowerExtension(const fs::path &path) {
  const fs::path::string_type name = path.filename().native();
  const size_t dot = ExtensionStart(name);
  if (dot == fs::path::string_type::npos)
    return {};
  // Each byte goes through unsigned char before tolower, so bytes above 127 do not reach it as
  // negative values.
  std::string ext = fs::path(name.substr(dot)).string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

fs::path ChangeExtension(const fs::path &path, const std::string &newExt) {
  fs::path::string_type name = path.filename().native();
  const size_t dot = ExtensionStart(name);
  // Only the last extension is cut: "a.tar.gz" with ".zip" becomes "a.tar.zip".
  if (dot != fs::path::string_type::npos)
    name.resize(dot);
  // For a bare file name parent_path() is empty, and joining it leaves just the new name.
  return path.parent_path() / fs::path(name + fs::path(newExt).native());
}

} // namespace kq
