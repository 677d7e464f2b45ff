# SPDX-License-Identifier: Apache-2.0
# Run by cpack after the packages are made (CPACK_POST_BUILD_SCRIPTS). CPack gives a package
# of shared libraries postinst and postrm scripts that call ldconfig; Debian refreshes the
# libraries' cache through the ldconfig trigger instead (cmake/debian/triggers), so the package
# is rebuilt without those two scripts and otherwise unchanged.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(unpacked ${package}.unpacked)
  file(REMOVE_RECURSE ${unpacked})
  execute_process(COMMAND dpkg-deb --raw-extract ${package} ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
  set(scripts)
  foreach(script postinst postrm)
    if(EXISTS ${unpacked}/DEBIAN/${script})
      file(READ ${unpacked}/DEBIAN/${script} text)
      if(text MATCHES "ldconfig")
        list(APPEND scripts ${unpacked}/DEBIAN/${script})
      endif()
    endif()
  endforeach()
  if(scripts)
    file(REMOVE ${scripts})
    execute_process(COMMAND dpkg-deb --root-owner-group --build ${unpacked} ${package}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE ${unpacked})
endforeach()
