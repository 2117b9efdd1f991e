# picscrub: the GIF stripper. The reconstruction and the memory file form a
# library so that the tests can drive them directly.
add_library(picscrub_core STATIC mf.cpp strip.cpp recopy.cpp rebuilt_ranges.cpp file_rights.cpp xattrs.cpp strip_report.cpp
            picscrub_status_text.cpp)
target_include_directories(picscrub_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(picscrub_core PUBLIC
  zarvel_cli zarvel_gif_full zarvel_fb_rw zarvel_depend zarvel_vm zarvel_ems zarvel_xms zarvel_platform
  zarvel_status)

add_executable(picscrub picscrub_main.cpp json_result.cpp)
target_link_libraries(picscrub PRIVATE picscrub_core zarvel_target_list zarvel_stdinarg zarvel_platform zarvel_json)
