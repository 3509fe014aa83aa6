#include "widgets/Icons.h"

#include <QString>

// The icons live in a static library; registering them here makes the linker keep them.
static bool RegisterIconResources() {
  Q_INIT_RESOURCE(icons);
  return true;
}

namespace kq {

QIcon KQIcon(const char *name) {
  static const bool registered = RegisterIconResources();
  (void)registered;
  return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

QPixmap KQPixmap(const char *name, int size) {
  return KQIcon(name).pixmap(size, size);
}

} // namespace kq
