# cpack -G DEB: one package of the programs, libraries, modules, data and development files.
set(CPACK_PACKAGE_NAME tavlin)
set(CPACK_PACKAGE_VENDOR "tavlin developers")
set(CPACK_PACKAGE_CONTACT "tavlin developers <tavlin@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader and writer of Data Matrix and Aztec symbols")
set(CPACK_PACKAGE_DESCRIPTION "Reads Data Matrix (ECC200, DMRE) and Aztec symbols
from pictures and photographs and writes them: a desktop program, a
command line, and a C++ and C library.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_STRIP_FILES ON)
# The libraries' cache is refreshed by dpkg's trigger (Debian Policy 8.1.1).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/cmake/debian/triggers)

# Debian Policy 12.5 and 12.7: the copyright file and, for a native package, changelog.gz.
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog
               @ONLY)
execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/debian/changelog)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Files that are not the programs' own (e.g. the Python module) stay out of the package.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};tavlin;ALL;/")
include(CPack)
