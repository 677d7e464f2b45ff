# SPDX-License-Identifier: Apache-2.0
# cpack -G DEB: three packages in the Debian way, one per install component.
#   tavlin         the programs, modules, settings, help, menu entry, icon, metadata, manuals
#   libtavlin1     the shared libraries under their sonames (libtavlin.so.1, liblisomat.so.1)
#   libtavlin-dev  headers, the .so links, the CMake package and the pkg-config file
# Dependencies on Debian's libraries come from dpkg-shlibdeps; between the three packages from
# the component dependencies, at the same version.
set(CPACK_PACKAGE_NAME tavlin)
set(CPACK_PACKAGE_VENDOR "tavlin developers")
set(CPACK_PACKAGE_CONTACT "tavlin developers <tavlin@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs libraries development)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A shlibs file for each library with a soname (only libtavlin1 has any: the modules have none).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# dpkg-shlibdeps, run in each component's staging folder, finds liblisomat.so.1 for the
# programs and modules in the libraries' folder beside it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ../libraries/usr/${CMAKE_INSTALL_LIBDIR})

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME tavlin)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION graphics)
set(CPACK_COMPONENT_PROGRAMS_DEPENDS libraries)
# Qt finds the Wayland platform there; without it the window goes through XWayland.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION
    "reader and writer of Data Matrix and Aztec barcodes
Finds and reads two-dimensional barcodes of the Data Matrix (ECC200, with
the rectangular DMRE sizes) and Aztec symbologies in pictures: scans,
screenshots and photographs taken at an angle, light on dark or mirrored,
several symbols in one picture. Draws new symbols from text and saves them
as PNG, BMP or SVG.
.
This package holds the desktop program tavlin, the command line tavlin-cli
(batches of pictures in parallel, JSON output) and the reading and writing
modules both use.")

set(CPACK_DEBIAN_LIBRARIES_PACKAGE_NAME libtavlin1)
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_SECTION libs)
# liblisomat opens leptonica at run time (for the picture formats other than PNG and JPEG), so
# dpkg-shlibdeps cannot see it; the reading modules live in the tavlin package, which depends
# on this one.
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_DEPENDS liblept5)
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_RECOMMENDS "tavlin (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_LIBRARIES_DESCRIPTION
    "library for reading and writing Data Matrix and Aztec barcodes
libtavlin gives other programs, through a C++ and a C interface, the
reading and writing of Data Matrix and Aztec symbols that the tavlin
programs use, with the reading modules of the tavlin package.
.
This package holds the shared libraries libtavlin and liblisomat (the image
processing the modules share).")
# The libraries' cache is refreshed by dpkg's trigger (Debian Policy 8.1.1); the ldconfig
# calls CPack would add to the maintainer scripts are taken out again after packaging.
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/debian/DropLdconfigScripts.cmake)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libtavlin-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS libraries)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "development files for libtavlin (Data Matrix and Aztec barcodes)
libtavlin gives other programs, through a C++ and a C interface, the
reading and writing of Data Matrix and Aztec symbols that the tavlin
programs use.
.
This package holds the headers, the CMake package (find_package(Tavlin),
target Tavlin::tavlin) and the pkg-config file (tavlin).")

# Debian Policy 12.5 and 12.7: every package carries the copyright file and, being native,
# changelog.gz, in its own documentation folder.
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog
               @ONLY)
execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/debian/changelog)
foreach(component_package programs:tavlin libraries:libtavlin1 development:libtavlin-dev)
  string(REPLACE ":" ";" pair ${component_package})
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()
# Files that are not the programs' own (e.g. the Python module) stay out of the packages.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};tavlin;ALL;/")
include(CPack)
