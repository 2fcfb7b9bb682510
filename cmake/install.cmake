# Installing: the programs into bin/ (talvo-fax's modules into lib/talvo/), the data files into share/talvo/
# (where talvo looks, relative to its own bin/, when the current directory has
# no TALVO.DAT), the manual pages, and the copyright and changelog files.
include(GNUInstallDirs)

# Installing copies what the build made and builds nothing first: `make deb`
# builds just what is installed, and the package test packs the build as it is.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS talvo talvo-dat chartx talvo-fax RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# talvo-fax's modules, where it looks for them relative to its own bin/.
install(TARGETS ${TALVO_FAX_MODULES} LIBRARY DESTINATION ${TALVO_MODULE_DIR})

set(TALVO_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/talvo)
install(FILES ${CMAKE_BINARY_DIR}/TALVO.DAT DESTINATION ${TALVO_INSTALL_DATA_DIR})
# Not every build makes an address file.
install(FILES ${CMAKE_BINARY_DIR}/TALVO.ADR ${CMAKE_BINARY_DIR}/TALVO.FRQ ${CMAKE_BINARY_DIR}/TALVO.MAP DESTINATION ${TALVO_INSTALL_DATA_DIR}
        OPTIONAL)
# The station source the data are built from: talvo-dat edit starts the
# user's own copy from it.
install(FILES ${TALVO_STATION_SOURCE} DESTINATION ${TALVO_INSTALL_DATA_DIR})

# Manual pages carry the project version.  Pages and changelog are installed
# compressed, as Debian wants them, when gzip is there.
find_program(TALVO_GZIP gzip)
function(talvo_compressed source output)
  if(TALVO_GZIP)
    add_custom_command(
      OUTPUT ${output}.gz
      COMMAND ${TALVO_GZIP} -9 -n -c ${source} > ${output}.gz
      DEPENDS ${source}
      COMMENT "Compressing ${output}")
    set(compressed ${output}.gz PARENT_SCOPE)
  else()
    configure_file(${source} ${output} COPYONLY)
    set(compressed ${output} PARENT_SCOPE)
  endif()
endfunction()

set(man_pages)
foreach(page talvo talvo-dat chartx talvo-fax)
  configure_file(${CMAKE_SOURCE_DIR}/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  talvo_compressed(${CMAKE_BINARY_DIR}/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1)
  list(APPEND man_pages ${compressed})
endforeach()
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
talvo_compressed(${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${compressed} DESTINATION ${CMAKE_INSTALL_DOCDIR})

add_custom_target(talvo-docs ALL DEPENDS ${man_pages} ${compressed})

# The systemd user unit of talvo receive, where systemd looks for user units
# under any prefix ($XDG_DATA_DIRS/systemd/user, ~/.local/share/systemd/user).
# Made at install time: its ExecStart names the prefix installed into (the
# package's /usr as much as --prefix ~/.local).
install(CODE "
  set(TALVO_BIN \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/talvo-receive.service.in\"
                 \"${CMAKE_BINARY_DIR}/packaging/talvo-receive.service\" @ONLY)")
install(FILES ${CMAKE_BINARY_DIR}/packaging/talvo-receive.service DESTINATION ${CMAKE_INSTALL_DATADIR}/systemd/user)
