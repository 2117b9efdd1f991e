# What every program's command line shares: the long options, the end of the
# options, and text made safe for a terminal.
add_library(zarvel_cli STATIC cli.cpp cli_usage.cpp console_text.cpp)
target_include_directories(zarvel_cli PUBLIC ${PROJECT_SOURCE_DIR})
