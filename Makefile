# Convenience wrapper around CMake for packagers:
#   make && make install PREFIX=/usr DESTDIR=/tmp/stage
#   make uninstall DESTDIR=/tmp/stage   (removes what the last install wrote)
#   make package                        (a Debian package of the same files, under /usr)
PREFIX ?= /usr/local
DESTDIR ?=
BUILD ?= build
CMAKE ?= cmake
JOBS ?= 2

.PHONY: all install uninstall package test clean

# The install and package targets need only the three programs, not the whole tree.
CONFIGURE = $(CMAKE) -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX="$(PREFIX)" \
	-DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DCMAKE_SKIP_PACKAGE_ALL_DEPENDENCY=ON $(CMAKE_ARGS)

all:
	$(CONFIGURE)
	$(CMAKE) --build $(BUILD) --target zarls picscrub picprobe -j$(JOBS)

# Through the generated install target, which records what it wrote in
# $(BUILD)/install_manifest.txt for uninstall.
install: all
	DESTDIR="$(DESTDIR)" $(CMAKE) --build $(BUILD) --target install

uninstall:
	DESTDIR="$(DESTDIR)" $(CMAKE) -P $(BUILD)/zarvel_uninstall.cmake

# Writes $(BUILD)/zarvel_VERSION_ARCH.deb; the package build keeps its own
# manifest, so a later uninstall still undoes the last install.
package: all
	$(CMAKE) --build $(BUILD) --target package

test:
	$(CONFIGURE)
	$(CMAKE) --build $(BUILD) -j$(JOBS)
	ctest --test-dir $(BUILD) -j$(JOBS) --output-on-failure

clean:
	$(CMAKE) --build $(BUILD) --target clean
