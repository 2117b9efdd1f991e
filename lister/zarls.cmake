# The lister core: driver pieces, registry, engine, search, display and GIF's row.
add_library(zarls_core STATIC
  comsrch.cpp
  disp.cpp
  line_out.cpp
  engine.cpp
  fm.cpp
  figures_gif.cpp
  gif_row.cpp
  identify.cpp
  json_listing.cpp
  listing_figures.cpp
  options.cpp
  report.cpp
  usage.cpp)
target_include_directories(zarls_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zarls_core PUBLIC zarvel_cli zarvel_status zarvel_json)
foreach(_lib zarvel_fb_ro zarvel_gif_min zarvel_depend zarvel_platform)
  if(TARGET ${_lib})
    target_link_libraries(zarls_core PUBLIC ${_lib})
  endif()
endforeach()

add_executable(zarls zarls_main.cpp open_once.cpp format_steps.cpp zarls_status_text.cpp)
if(TARGET zarls_formats)
  target_link_libraries(zarls PRIVATE zarls_formats)
endif()
target_link_libraries(zarls PRIVATE zarls_core zarvel_target_loop zarvel_fb_ro zarvel_gif_min zarvel_depend
  zarvel_platform zarvel_status)

# In the build tree the default configuration sits beside the program; an
# install puts it in the data directory (see install.cmake), which zarls finds
# through this path relative to its own directory.
configure_file(ZARLS.CFG ${PROJECT_BINARY_DIR}/bin/ZARLS.CFG COPYONLY)
if(DEFINED ZARVEL_DATA_FROM_BIN)
  target_compile_definitions(zarls_core PRIVATE ZARVEL_DATA_FROM_BIN="${ZARVEL_DATA_FROM_BIN}")
endif()
