# picprobe: the block checks and the block walk as a library, and the program.
add_library(picprobe_core STATIC blocproc.cpp blocproc_screen.cpp blocproc_image.cpp
                                 blocproc_extension.cpp check_file.cpp check_record_blocks.cpp
                                 json_report.cpp picprobe_status_text.cpp)
target_include_directories(picprobe_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(picprobe_core PUBLIC picprobe_report zarvel_cli zarvel_gld zarvel_colors zarvel_gif_full
                                           zarvel_fb_ro zarvel_status)

add_executable(picprobe picprobe_main.cpp)
target_link_libraries(picprobe PRIVATE picprobe_core zarvel_cli zarvel_depend zarvel_target_list zarvel_stdinarg zarvel_platform
                                       zarvel_status zarvel_json)
