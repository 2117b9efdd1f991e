# Status codes, message formatting and banners: linked into every program.
add_library(zarvel_status STATIC status.cpp banner.cpp)
target_include_directories(zarvel_status PUBLIC ${PROJECT_SOURCE_DIR})
