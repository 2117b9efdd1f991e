# Checker support: the report layer with the shared checker state, the LZW
# decompressor and the colour hash, each a library of its own.
add_library(picprobe_report STATIC report.cpp check_record.cpp)
target_include_directories(picprobe_report PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(picprobe_report PUBLIC zarvel_cli zarvel_platform zarvel_json)

add_library(zarvel_gld STATIC gld.cpp)
target_include_directories(zarvel_gld PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zarvel_gld PUBLIC zarvel_status)

add_library(zarvel_colors STATIC colors.cpp)
target_include_directories(zarvel_colors PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zarvel_colors PUBLIC zarvel_status)
