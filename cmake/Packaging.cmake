# `cpack` (make package): a Debian package of everything `cmake --install` puts in
# place, installed under /usr. Library dependencies are computed by dpkg-shlibdeps;
# Qt's plugins (the SVG icon engine for the icons) are loaded at run time, so they are
# named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kq-workshop)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KQ Workshop team")
set(CPACK_PACKAGE_CONTACT "KQ Workshop team <kq-workshop@localhost>" CACHE STRING "Package maintainer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sprite editor for game artists and modders")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "KQ Workshop edits sprites made of frames of up to 255 layers of RGB565 colour\n"
       "with alpha, a side-colour plane, a z-buffer plane and 3D extra data points. It\n"
       "reads and writes .kqf sprites and the palettised .kqz, .kqx and .kqs companion\n"
       "files, imports PNG series and classic game SHP files, and exports animations\n"
       "as animated WebP or GIF pictures. kqtool converts and inspects the same files\n"
       "from the command line and makes the thumbnails file managers show.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(NOT KQ_CORE_ONLY)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme, shared-mime-info, desktop-file-utils")
endif()
include(CPack)
