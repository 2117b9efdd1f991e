# The lister core: driver pieces, registry, engine, search, display and GIF's row.
add_library(zarls_core STATIC
  comsrch.cpp
  disp.cpp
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
target_link_libraries(zarls_core PUBLIC zarvel_status zarvel_json)
foreach(_lib zarvel_fb_ro zarvel_gif_min zarvel_depend zarvel_platform)
  if(TARGET ${_lib})
    target_link_libraries(zarls_core PUBLIC ${_lib})
  endif()
endforeach()

add_executable(zarls zarls_main.cpp open_once.cpp format_steps.cpp zarls_status_text.cpp)
if(TARGET zarls_formats)
  target_link_libraries(zarls PRIVATE zarls_formats)
endif()
target_link_libraries(zarls PRIVATE zarls_core zarvel_fb_ro zarvel_gif_min zarvel_depend
  zarvel_platform zarvel_status)

# The default configuration sits beside the program, where it is found last.
configure_file(ZARLS.CFG ${PROJECT_BINARY_DIR}/bin/ZARLS.CFG COPYONLY)
install(TARGETS zarls RUNTIME DESTINATION bin)
install(FILES ZARLS.CFG DESTINATION bin)
