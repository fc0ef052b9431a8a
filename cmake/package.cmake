# The Debian package of the system: `cpack -G DEB` in a build folder makes
# kx_VERSION_ARCH.deb of everything the install rules install, under /usr.
# Its library dependencies (libc, libstdc++, ncursesw, cairo, FreeType) are
# found by dpkg-shlibdeps from the programs themselves.

set(KX_PACKAGE_MAINTAINER "KX maintainers <kx@localhost>" CACHE STRING
    "The Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME kx)
set(CPACK_PACKAGE_VENDOR "KX")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "flat-file database system for a 25-row text console")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The PDF printer's font is a file, not a library dpkg-shlibdeps can see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# The summary is the first line of the description; each following line is
# indented by CPack.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}
KX is a family of console programs that define databases of fixed-length
fields and add, find, change, delete, list and sort their records, print
reports and mailing labels, copy, rename, merge, export, import and repair
databases, and protect them with an access code. Start kx-base in a data
folder whose subfolders A to H are the drives; see kx(7).")

set(CPACK_GENERATOR DEB)
include(CPack)
