/*
 * Checks a typed output file name and returns an empty string when it is fine, or else a sentence
 * about the first problem found. Also formats byte counts and the "Wrote" line shown after a file
 * is written.
 */
#include "widgets/OutputNames.h"

#include "widgets/PathText.h"

#include <QStringList>

#include <system_error>

namespace kq {

namespace fs = std::filesystem;

QString OutputNameProblem(const QString &typed) {
  const QString text = typed.trimmed();
  if (text.isEmpty())
    return QStringLiteral("Type the name of the file to write.");
  const fs::path file = ToPath(text);
  const QString name = FromPath(file.filename());
  // A trailing separator such as "out/", an empty name, "." or ".." counts as a folder.
  if (text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\')) || name.isEmpty() ||
      name == QStringLiteral(".") || name == QStringLiteral(".."))
    return QStringLiteral("%1 names a folder, not a file: type the file's name after it.").arg(text);
  // A name such as ".shp" is only an extension; ".a.shp" passes, since it has a second dot.
  if (name.startsWith(QLatin1Char('.')) && name.indexOf(QLatin1Char('.'), 1) < 0)
    return QStringLiteral("%1 has no name before its extension: type the file's name.").arg(name);
  std::error_code ec;
  const fs::path folder = file.parent_path();
  // An empty folder means the current one and is not checked. The error_code form makes a failing
  // check count as false instead of throwing.
  if (!folder.empty() && !fs::is_directory(folder, ec))
    return QStringLiteral("The folder %1 does not exist: choose a folder that does.").arg(FromPath(folder));
  if (fs::is_directory(file, ec))
    return QStringLiteral("%1 is a folder, not a file.").arg(text);
  return {};
}

QString FileSizeText(uint64_t bytes) {
  // For example, 1536 bytes gives "1.5 KB", and 1048576 bytes is the first value shown in MB.
  if (bytes < 1024)
    return QStringLiteral("%1 bytes").arg(bytes);
  if (bytes < 1024 * 1024)
    return QStringLiteral("%1 KB").arg(static_cast<double>(bytes) / 1024, 0, 'f', 1);
  return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / (1024 * 1024), 0, 'f', 1);
}

QString WroteText(const fs::path &file, int frames) {
  std::error_code ec;
  // If reading the size fails, ec is set and the size is left out; a frame count of 0 is left out
  // as well, so the result looks like "Wrote a.shp: 3 frames, 1.5 KB".
  const uintmax_t size = fs::file_size(file, ec);
  QString text = QStringLiteral("Wrote ") + FromPath(file.filename());
  QStringList facts;
  if (frames > 0)
    facts << (frames == 1 ? QStringLiteral("1 frame") : QStringLiteral("%1 frames").arg(frames));
  if (!ec)
    facts << FileSizeText(size);
  if (!facts.isEmpty())
    text += QStringLiteral(": ") + facts.join(QStringLiteral(", "));
  return text;
}

} // namespace kq
