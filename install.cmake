# What an install writes, in the places a Linux distribution expects them:
#   bin/                                  zarls, picscrub, picprobe
#   share/zarvel/ZARLS.CFG                the default configuration (data, not in bin)
#   share/man/man1/*.1.gz                 the manual pages
#   share/bash-completion/completions/    completion for the three programs
#   share/doc/zarvel/changelog.gz         the changelog
# Every rule belongs to one component, so that the package build installs that
# component and keeps its manifest (install_manifest_zarvel.txt) apart from the
# one a plain install writes for uninstall.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME zarvel)

# "uninstall" removes what the last install wrote, as listed in its manifest,
# and the directories that install created; the manifest leaves DESTDIR out, so
# uninstall takes the same DESTDIR. Before anything is written, this first rule
# records the outermost directories the install is about to create.
# See decisions: uninstall.
set(_install_dirs ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DATADIR}/zarvel ${CMAKE_INSTALL_MANDIR}/man1
    ${CMAKE_INSTALL_DOCDIR} ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(CODE "set(_zarvel_install_dirs \"${_install_dirs}\")
  set(_zarvel_record \"${PROJECT_BINARY_DIR}/install_directories.txt\")")
install(CODE [=[
 # Only a plain install, the one uninstall undoes, keeps a record.
 if(NOT CMAKE_INSTALL_COMPONENT)
  set(_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  set(_created "")
  # A repeated install into the same place keeps what the first one created.
  if(EXISTS "${_zarvel_record}")
    file(STRINGS "${_zarvel_record}" _earlier)
    foreach(_dir IN LISTS _earlier)
      string(FIND "$ENV{DESTDIR}${_dir}" "${_root}/" _at)
      if(_at EQUAL 0 AND IS_DIRECTORY "$ENV{DESTDIR}${_dir}")
        list(APPEND _created "$ENV{DESTDIR}${_dir}")
      endif()
    endforeach()
  endif()
  foreach(_dir IN LISTS _zarvel_install_dirs)
    if(IS_ABSOLUTE "${_dir}")
      set(_path "$ENV{DESTDIR}${_dir}")
    else()
      set(_path "${_root}/${_dir}")
    endif()
    set(_outermost "")
    while(NOT EXISTS "${_path}" AND NOT _path STREQUAL _root AND NOT _path STREQUAL "/")
      set(_outermost "${_path}")
      get_filename_component(_path "${_path}" DIRECTORY)
    endwhile()
    if(_outermost)
      list(FIND _created "${_outermost}" _known)
      if(_known EQUAL -1)
        list(APPEND _created "${_outermost}")
      endif()
    endif()
  endforeach()
  # Kept without DESTDIR, as the manifest is.
  string(LENGTH "$ENV{DESTDIR}" _skip)
  set(_lines "")
  foreach(_dir IN LISTS _created)
    string(SUBSTRING "${_dir}" ${_skip} -1 _dir)
    string(APPEND _lines "${_dir}\n")
  endforeach()
  file(WRITE "${_zarvel_record}" "${_lines}")
 endif()
]=])

foreach(_program zarls picscrub picprobe)
  install(TARGETS ${_program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# See decisions: installed configuration.
install(FILES lister/ZARLS.CFG DESTINATION ${CMAKE_INSTALL_DATADIR}/zarvel)

# Manual pages and the changelog are installed compressed, as distributions
# ship them; they are compressed at configure time so that an install needs
# only the three programs built. -n keeps the name and date out of the
# archive, so the same source gives the same bytes.
set(_compressed_dir ${PROJECT_BINARY_DIR}/compressed)
file(MAKE_DIRECTORY ${_compressed_dir})
function(zarvel_gzip source name)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${_compressed_dir}/${name}.gz
                  RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${source}")
  endif()
endfunction()

foreach(_page zarls picscrub picprobe)
  zarvel_gzip(${PROJECT_SOURCE_DIR}/docs/man/${_page}.1 ${_page}.1)
  install(FILES ${_compressed_dir}/${_page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

zarvel_gzip(${PROJECT_SOURCE_DIR}/docs/changelog changelog)
install(FILES ${_compressed_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# One completion script serves the three programs; bash-completion loads it by
# the command's name.
foreach(_program zarls picscrub picprobe)
  install(FILES ${PROJECT_SOURCE_DIR}/tools/completion/zarvel.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${_program})
endforeach()


file(WRITE ${PROJECT_BINARY_DIR}/zarvel_uninstall.cmake [=[
set(_manifest "${CMAKE_CURRENT_LIST_DIR}/install_manifest.txt")
set(_record "${CMAKE_CURRENT_LIST_DIR}/install_directories.txt")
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
# A directory the install created goes only when nothing but directories is
# left in it: a file someone put there since keeps it.
if(EXISTS "${_record}")
  file(STRINGS "${_record}" _dirs)
  foreach(_entry IN LISTS _dirs)
    set(_dir "$ENV{DESTDIR}${_entry}")
    if(IS_DIRECTORY "${_dir}" AND NOT IS_SYMLINK "${_dir}")
      file(GLOB_RECURSE _left "${_dir}/*")
      if(_left)
        message(STATUS "Keeping ${_dir}: it holds files the install did not write")
      else()
        message(STATUS "Removing ${_dir}")
        file(REMOVE_RECURSE "${_dir}")
      endif()
    endif()
  endforeach()
  file(REMOVE "${_record}")
endif()
file(REMOVE "${_manifest}")
]=])
add_custom_target(uninstall COMMAND ${CMAKE_COMMAND} -P ${PROJECT_BINARY_DIR}/zarvel_uninstall.cmake
                  COMMENT "Removing the installed files")
