# The virtual real-mode machine: conventional memory, far heap, EMS manager and
# XMS driver behind an interrupt-call interface.
add_library(zarvel_vm STATIC
  vm_config.cpp
  vm_ems.cpp
  vm_int.cpp
  vm_memory.cpp
  vm_ranges.cpp
  vm_xms.cpp)
target_include_directories(zarvel_vm PUBLIC ${PROJECT_SOURCE_DIR})
