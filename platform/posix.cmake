# The POSIX side of the DOS services: directories, path status, the console.
add_library(zarvel_platform STATIC console.cpp directory.cpp files.cpp open_regular.cpp held_file.cpp)
target_include_directories(zarvel_platform PUBLIC ${PROJECT_SOURCE_DIR})
