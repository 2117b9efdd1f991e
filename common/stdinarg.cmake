# Targets read from redirected standard input.
add_library(zarvel_stdinarg STATIC stdinarg.cpp)
target_include_directories(zarvel_stdinarg PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zarvel_stdinarg PUBLIC zarvel_status)
