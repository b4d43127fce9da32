# The Debian package of the command, with CPack's DEB generator: both Qt builds, under the names
# their own install rules give them (xmllinebreaks-compare-qt5 and -qt6, and the Qt 5 build as
# xmllinebreaks-compare), with the manual page, the completions and the documentation. CPack
# installs this build and, when XML_PACKAGE_OTHER_BUILD names it, the Qt 6 build's tree into the
# one package; its dependencies are what dpkg-shlibdeps finds in the binaries, and libgit2.
# scripts/package.sh makes both builds and the package; see docs/packaging.md.
set(XML_PACKAGE_OTHER_BUILD "" CACHE PATH
    "The other Qt's build folder, whose command goes into the package with this build's")
set(XML_PACKAGE_MAINTAINER "xmllinebreaks maintainers <maintainers@localhost>" CACHE STRING
    "The package's Maintainer field: Name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME xmllinebreaks-compare)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${XML_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${XML_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libgit2 is loaded when a walk meets a repository, not linked (compare/cli/libgit2.h), so
# dpkg-shlibdeps does not see it: Debian's package of the version the command was built against.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XML_PACKAGE_LIBGIT2 REQUIRED libgit2)
string(REGEX MATCH "^[0-9]+\\.[0-9]+" xmlLibgit2Soversion "${XML_PACKAGE_LIBGIT2_VERSION}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgit2-${xmlLibgit2Soversion}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS pre-commit)
# The synopsis, then the paragraphs, which CPack indents as the control file has them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "literal line breaks in XML attribute values, checked, fixed and compared
xmllinebreaks-compare checks XML documents for line feeds, carriage returns
and tabs written literally in attribute values, which conforming XML readers
read as spaces, and fixes them as character references, atomically in place.
It reports in text, JSON, SARIF or GitHub annotations, serves the check to
editors as a language server, and comes with hooks for pre-commit.

It also lays side by side how Qt's XML readers read a document, and reports
what moving between Qt 5 and Qt 6 changes: the package holds the command
built against each, xmllinebreaks-compare-qt5 and xmllinebreaks-compare-qt6.")
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};xmllinebreaks;ALL;/")
if(XML_PACKAGE_OTHER_BUILD)
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${XML_PACKAGE_OTHER_BUILD};xmllinebreaks;ALL;/")
endif()
include(CPack)
