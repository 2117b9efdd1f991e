# Interfaces to expanded (EMS) and extended (XMS) memory, over the virtual machine.
add_library(zarvel_ems STATIC ems.cpp)
target_include_directories(zarvel_ems PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zarvel_ems PUBLIC zarvel_vm zarvel_status)

add_library(zarvel_xms STATIC xms.cpp)
target_include_directories(zarvel_xms PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zarvel_xms PUBLIC zarvel_vm zarvel_status)
