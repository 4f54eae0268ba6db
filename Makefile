# Thin wrapper over CMake: `make run` and `make test` work on a fresh clone.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RUNDIR ?= $(BUILD)/run
DEB ?= $(BUILD)/deb
PREFIX ?= /usr/local
# Options for every configuration, e.g. CMAKE_FLAGS=-DQUENDAL_WERROR=ON as in
# CI. A build keeps the options it was configured with.
CMAKE_FLAGS ?=

CONFIGURE = cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
COMPILE = cmake --build $(BUILD) -j $(JOBS)

.PHONY: all build run run-dir run-fresh test bench bench-qdl picture install uninstall deb clean

all: build

build:
	$(CONFIGURE) >/dev/null
	$(COMPILE)

# The programs alone (qdl where SQLite is there): a fresh build directory is
# configured without the tests, so the first run needs no GoogleTest (`make
# test` adds them, and compiles nothing of the programs again). The samples
# are copied once, so work saved in the run directory stays there; `make
# run-fresh` starts again from the samples.
run: run-dir
	$(CONFIGURE) $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF) >/dev/null
	$(COMPILE) --target programs
	cd $(RUNDIR) && "$(abspath $(BUILD))/quendal"

run-dir:
	@[ -d $(RUNDIR) ] || { mkdir -p $(RUNDIR) && cp -R samples/. $(RUNDIR)/; }

run-fresh:
	rm -rf $(RUNDIR)
	$(MAKE) --no-print-directory run

test:
	$(CONFIGURE) -DBUILD_TESTING=ON >/dev/null
	$(COMPILE)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench:
	$(CONFIGURE) >/dev/null
	$(COMPILE) --target quendal quendal_ptydrive quendal_walkbench quendal_plainloop
	bash bench/run.sh $(BUILD)/quendal samples
	bash bench/walk_total.sh $(BUILD) samples

bench-qdl:
	$(CONFIGURE) >/dev/null
	$(COMPILE) --target qdl quendal_plainloop
	bash bench/qdl.sh $(BUILD)/qdl

# Redraws the README's picture of the main menu with the program itself.
picture:
	$(CONFIGURE) >/dev/null
	$(COMPILE) --target quendal_screen_svg
	rm -rf $(BUILD)/picture && mkdir -p $(BUILD)/picture && cp -R samples/. $(BUILD)/picture/
	$(BUILD)/quendal_screen_svg $(BUILD)/picture 'L<Enter>C8806.MMM<Enter>' doc/main-menu.svg

# Configured with the prefix, so the program and its manual page name the
# samples where they are installed. DESTDIR stages the install elsewhere.
install:
	$(CONFIGURE) -DCMAKE_INSTALL_PREFIX="$(PREFIX)" >/dev/null
	$(COMPILE) --target programs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --strip

# Removes what the last `make install` from this build put in place (its
# install_manifest.txt), under the same DESTDIR, and ends in how many files
# it removed. The script itself, not its target, so that count is the last
# line printed.
uninstall:
	@[ -f $(BUILD)/uninstall.cmake ] || { echo "No $(BUILD): nothing has been installed from it" >&2; exit 1; }
	DESTDIR="$(DESTDIR)" cmake -P $(BUILD)/uninstall.cmake

# The Debian package, built with dpkg-buildpackage in a copy of the sources
# under $(DEB), since it writes into the tree it builds and one level up:
# $(DEB)/quendal_VERSION_ARCH.deb.
deb:
	rm -rf $(DEB) && mkdir -p $(DEB)/src
	tar -c --exclude=./.git --exclude=./build --exclude='./build-*' --exclude='./$(BUILD)' . | \
		tar -x -C $(DEB)/src
	cd $(DEB)/src && dpkg-buildpackage -us -uc -b
	@ls $(DEB)/*.deb

clean:
	rm -rf $(BUILD)
