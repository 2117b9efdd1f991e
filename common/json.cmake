# The JSON Lines writer behind every program's --json output.
add_library(zarvel_json STATIC json_writer.cpp json_option.cpp json_fields.cpp json_capture.cpp)
target_include_directories(zarvel_json PUBLIC ${PROJECT_SOURCE_DIR})
