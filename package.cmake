# "make package" builds a Debian package of what install.cmake installs,
# under /usr. See decisions: Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(ZARVEL_PACKAGE_MAINTAINER "Zarvel image tools team" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${ZARVEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_PACKAGE_DESCRIPTION
    "zarls lists image files (GIF, GEM IMG, JFIF, Sun raster, Targa, PBM/PGM/PPM,\nX Bitmap, BMP, PCX) one line each; picscrub rewrites GIF files without junk;\npicprobe verifies GIF files block by block.")
# The dependencies on libc and libstdc++ come from the programs themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package owns only its own files and directories, not /usr or /usr/bin.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# The package is built from the install's one component, which keeps the
# package build's manifest apart from the plain install's (see install.cmake).
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};zarvel;/")
include(CPack)
