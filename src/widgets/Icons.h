#pragma once

#include <QIcon>
#include <QPixmap>

namespace kq {

// An icon of the program's own set (SVG files in the app's resources), by name.
QIcon KQIcon(const char *name);
// The same drawn at one size.
QPixmap KQPixmap(const char *name, int size);

} // namespace kq
