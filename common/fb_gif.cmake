# File buffer and GIF block reader, each built twice from one source. The GIF
# libraries link no FB build: every program links the one it wants.
add_library(zarvel_fb_rw STATIC fb.cpp)
target_link_libraries(zarvel_fb_rw PUBLIC zarvel_status zarvel_platform)

add_library(zarvel_fb_ro STATIC fb.cpp)
target_compile_definitions(zarvel_fb_ro PRIVATE FB_READ_ONLY_BUILD)
target_link_libraries(zarvel_fb_ro PUBLIC zarvel_status zarvel_platform)

add_library(zarvel_gif_full STATIC gif.cpp)
target_link_libraries(zarvel_gif_full PUBLIC zarvel_status zarvel_platform)

add_library(zarvel_gif_min STATIC gif.cpp)
target_compile_definitions(zarvel_gif_min PRIVATE GIF_MINIMAL_BUILD)
target_link_libraries(zarvel_gif_min PUBLIC zarvel_status zarvel_platform)
