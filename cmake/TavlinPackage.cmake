# cpack -G DEB: one package of the programs, libraries, modules, data and development files.
set(CPACK_PACKAGE_NAME tavlin)
set(CPACK_PACKAGE_VENDOR "tavlin developers")
set(CPACK_PACKAGE_CONTACT "tavlin developers <tavlin@localhost.localdomain>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader and writer of Data Matrix and Aztec symbols")
set(CPACK_PACKAGE_DESCRIPTION "Reads Data Matrix (ECC200, DMRE) and Aztec symbols from pictures
and photographs and writes them, from a desktop program, a command line, a C++ and C library
and a Python module.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_STRIP_FILES ON)
# Files that are not the programs' own (e.g. the Python module) stay out of the package.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};tavlin;ALL;/")
include(CPack)
