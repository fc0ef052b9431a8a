# The Debian package of the system: `cpack -G DEB` in a build folder makes
# kx_VERSION_ARCH.deb of everything the install rules install, under /usr.
# Its library dependencies (libc, libstdc++, ncursesw, cairo, FreeType) are
# found by dpkg-shlibdeps from the programs themselves.

set(KX_PACKAGE_MAINTAINER "KX maintainers <maintainers@kx.example.org>" CACHE STRING
    "The Maintainer field of the Debian package")

# Beside the programs and their pages, a Debian package carries the
# copyright file and the changelog of a native package (compressed like the
# pages, see kx_gzip).
set(kx_packed ${CMAKE_BINARY_DIR}/packed)
configure_file(doc/changelog.in ${kx_packed}/changelog @ONLY)
kx_gzip(${kx_packed}/changelog ${kx_packed}/changelog.gz)
install(FILES doc/copyright ${kx_packed}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kx)

set(CPACK_PACKAGE_NAME kx)
set(CPACK_PACKAGE_VENDOR "KX")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "flat-file database system for a 25-row text console")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The programs go in stripped, as Debian strips them (CMAKE_STRIP in the
# top-level CMakeLists.txt): no debug symbols in the package.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The PDF printer's font is a file, not a library dpkg-shlibdeps can see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# CPack puts the summary on the first line and indents the rest, which is
# the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KX is a family of console programs that define databases of fixed-length
fields and add, find, change, delete, list and sort their records, print
reports and mailing labels, copy, rename, merge, export, import and repair
databases, and protect them with an access code. Start kx-base in a data
folder whose subfolders A to H are the drives; see kx(7).")

set(CPACK_GENERATOR DEB)
include(CPack)
