# The walk over the targets that every program shares, and the choice of the
# command line or standard input as their source.
add_library(zarvel_target_loop STATIC target_loop.cpp)
target_include_directories(zarvel_target_loop PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zarvel_target_loop PUBLIC zarvel_cli zarvel_depend)
add_library(zarvel_target_list STATIC target_list.cpp)
target_include_directories(zarvel_target_list PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zarvel_target_list PUBLIC zarvel_target_loop zarvel_stdinarg)
