# The format modules of the lister: identification, header reading, search
# values and listing line of each format family.
add_library(zarls_formats STATIC
  format_util.cpp
  figures_img.cpp figures_jfif.cpp figures_sr.cpp figures_tga.cpp
  figures_pnm.cpp figures_xbm.cpp figures_bmp.cpp figures_pcx.cpp
  figures_png.cpp figures_tiff.cpp figures_webp.cpp
  img.cpp disp_img.cpp
  jfif.cpp disp_jfif.cpp
  sr.cpp disp_sr.cpp
  tga.cpp disp_tga.cpp
  pnm.cpp disp_pnm.cpp xbm.cpp disp_xbm.cpp bmp.cpp disp_bmp.cpp pcx.cpp disp_pcx.cpp
  disp_depth.cpp png.cpp disp_png.cpp tiff.cpp disp_tiff.cpp webp.cpp disp_webp.cpp
  zarls_status_text.cpp
)
target_include_directories(zarls_formats PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zarls_formats PUBLIC zarls_core zarvel_status)
