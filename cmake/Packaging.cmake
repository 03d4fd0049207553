# The Debian package: `cpack -G DEB` in a configured build directory makes
# zelvo_<version>_<arch>.deb from the same install rules that `cmake --install` follows.

set(CPACK_PACKAGE_NAME "zelvo")
set(CPACK_PACKAGE_VENDOR "Morvalden")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "restaurant kitchen costing: what a plate costs")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "zelvo")
set(CPACK_PACKAGE_CONTACT "Morvalden Zelvo <zelvo@morvalden.de>"
  CACHE STRING "Maintainer of the Debian package")
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_NAME "zelvo")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Extended description; CPack indents it and puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Zelvo tells a restaurant kitchen what a plate costs and what is left of its
selling price: ingredients with their net purchase prices, dishes built from
recipe lines, and for each dish the cost of goods (Wareneinsatz), the
food-cost percentage with a traffic light and the contribution margin
(Deckungsbeitrag).

New prices come from supplier invoices, read offline from a photo or PDF by
Tesseract. German user interface; all data in one local SQLite file.")

# The libraries it links, and what it loads at run time beside them: the Qt platform and
# image-format (TIFF) plugins, Qt's German translations, and the German, English and
# French recognition data that Tesseract reads. Where
# dpkg-shlibdeps exists, it adds every linked library with the version the build was
# linked against; the list stands on its own on a machine without it.
set(zelvo_depends
  "libqt6core6 (>= 6.4)"
  "libqt6gui6 (>= 6.4)"
  "libqt6widgets6 (>= 6.4)"
  "libqt6pdf6 (>= 6.4)"
  "libqt6network6 (>= 6.4)"
  qt6-qpa-plugins
  qt6-image-formats-plugins
  qt6-translations-l10n
  libqpdf29
  libarchive13
  libtesseract5
  liblept5
  libopencv-core406
  libopencv-imgproc406
  tesseract-ocr-deu
  tesseract-ocr-eng
  tesseract-ocr-fra
  libsqlite3-0
  libpq5
  libssl3)
find_program(ZELVO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZELVO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps not found (package dpkg-dev): the Debian package "
    "depends only on the libraries named in cmake/Packaging.cmake")
  list(APPEND zelvo_depends libc6 libstdc++6 libgcc-s1)
endif()
list(JOIN zelvo_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Debian 12 desktops run Wayland; without this plugin Qt falls back to XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

include(CPack)
