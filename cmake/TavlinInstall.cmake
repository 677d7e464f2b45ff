# SPDX-License-Identifier: Apache-2.0
# Installation as a Debian user expects it: programs in bin/, libtavlin and liblisomat in the
# multiarch library folder, the modules, settings, language files and help pages in its
# tavlin/ folder (the installed working folder the programs and libtavlin find by themselves),
# the API headers, a CMake package (find_package(Tavlin), target Tavlin::tavlin) and a
# pkg-config file. Each file belongs to one of three components, one package each
# (TavlinPackage.cmake): programs (the programs and what they read with), libraries (the
# shared libraries under their sonames) and development (headers, .so links, CMake and
# pkg-config files).
set(TAVLIN_INSTALL_WORKDIR ${CMAKE_INSTALL_LIBDIR}/tavlin)
include(CMakePackageConfigHelpers)

# Installed programs find liblisomat in the library folder, modules two folders up.
file(RELATIVE_PATH TAVLIN_BIN_TO_LIB ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set(TAVLIN_PROGRAMS tavlin-cli tavlin-worker)
if(TARGET tavlin)
  list(APPEND TAVLIN_PROGRAMS tavlin)
endif()
# One search path serves the build's working folder and the installed layout, so that the
# build's programs and modules carry it as installed. A search path to be rewritten at install
# would end in an empty entry, which the loader reads as the current folder (a libpng16.so.16
# beside the user's pictures would be loaded).
set_target_properties(${TAVLIN_PROGRAMS} PROPERTIES
  BUILD_WITH_INSTALL_RPATH ON
  INSTALL_RPATH "$ORIGIN/${TAVLIN_BIN_TO_LIB};$ORIGIN")
install(TARGETS ${TAVLIN_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)

install(TARGETS lisomat LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries
                                NAMELINK_COMPONENT development)
get_property(TAVLIN_INSTALLED_MODULES GLOBAL PROPERTY TAVLIN_MODULES)
set_target_properties(${TAVLIN_INSTALLED_MODULES} PROPERTIES
  BUILD_WITH_INSTALL_RPATH ON
  INSTALL_RPATH "$ORIGIN/../..;$ORIGIN/..")
install(TARGETS ${TAVLIN_INSTALLED_MODULES} LIBRARY DESTINATION ${TAVLIN_INSTALL_WORKDIR}/dll
        COMPONENT programs)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${TAVLIN_INSTALL_WORKDIR}/data
        COMPONENT programs)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/help/ DESTINATION ${TAVLIN_INSTALL_WORKDIR}/help
        COMPONENT programs)

install(TARGETS tavlin_api EXPORT TavlinTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries
                NAMELINK_COMPONENT development
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/library/include/tavlin_api
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
set(TAVLIN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tavlin)
install(EXPORT TavlinTargets NAMESPACE Tavlin:: DESTINATION ${TAVLIN_CMAKE_DIR}
        COMPONENT development)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/TavlinConfig.cmake.in
  ${CMAKE_BINARY_DIR}/TavlinConfig.cmake INSTALL_DESTINATION ${TAVLIN_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/TavlinConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/TavlinConfig.cmake ${CMAKE_BINARY_DIR}/TavlinConfigVersion.cmake
        DESTINATION ${TAVLIN_CMAKE_DIR} COMPONENT development)
# Relocatable: the prefix from the file's own place, so that any --prefix or DESTDIR holds.
file(RELATIVE_PATH TAVLIN_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${CMAKE_SOURCE_DIR}/cmake/tavlin.pc.in ${CMAKE_BINARY_DIR}/tavlin.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/tavlin.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)
