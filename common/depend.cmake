# Target expansion with wildcard matching.
add_library(zarvel_depend STATIC depend.cpp match.cpp)
target_include_directories(zarvel_depend PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zarvel_depend PUBLIC zarvel_status zarvel_platform)
