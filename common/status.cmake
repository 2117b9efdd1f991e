# Status codes, message formatting and banners: linked into every program.
add_library(zarvel_status STATIC status.cpp banner.cpp)
target_include_directories(zarvel_status PUBLIC ${PROJECT_SOURCE_DIR})
if(zarvel_VERSION)
  set_property(SOURCE banner.cpp APPEND PROPERTY COMPILE_DEFINITIONS ZARVEL_VERSION="${zarvel_VERSION}")
endif()
