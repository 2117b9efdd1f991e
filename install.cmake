# Installs the two GIF tools and the manual pages. zarls and the ZARLS.CFG it
# looks for beside itself are installed by lister/zarls.cmake.
foreach(_program picscrub picprobe)
  if(TARGET ${_program})
    install(TARGETS ${_program} RUNTIME DESTINATION bin)
  endif()
endforeach()

install(FILES docs/man/zarls.1 docs/man/picscrub.1 docs/man/picprobe.1
        DESTINATION share/man/man1)

# "uninstall" removes what the last install wrote, as listed in its manifest;
# the manifest leaves DESTDIR out, so uninstall takes the same DESTDIR.
file(WRITE ${PROJECT_BINARY_DIR}/zarvel_uninstall.cmake [=[
set(_manifest "${CMAKE_CURRENT_LIST_DIR}/install_manifest.txt")
if(NOT EXISTS "${_manifest}")
  message(FATAL_ERROR "Nothing to uninstall: ${_manifest} not found (run the install first).")
endif()
file(STRINGS "${_manifest}" _files)
foreach(_entry IN LISTS _files)
  set(_file "$ENV{DESTDIR}${_entry}")
  if(EXISTS "${_file}" OR IS_SYMLINK "${_file}")
    message(STATUS "Removing ${_file}")
    file(REMOVE "${_file}")
  endif()
endforeach()
file(REMOVE "${_manifest}")
]=])
if(NOT TARGET uninstall)
  add_custom_target(uninstall COMMAND ${CMAKE_COMMAND} -P ${PROJECT_BINARY_DIR}/zarvel_uninstall.cmake
                    COMMENT "Removing the installed files")
endif()
