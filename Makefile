# Thin wrapper over CMake: `make run` and `make test` work on a fresh clone.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RUNDIR ?= $(BUILD)/run
PREFIX ?= /usr/local

.PHONY: all build run run-dir run-fresh test bench bench-qdl picture install clean

all: build

# The build keeps the options it was configured with: after `make test` it
# goes on treating warnings as errors.
build:
	cmake -S . -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The samples are copied once, so work saved in the run directory stays
# there; `make run-fresh` starts again from the samples.
run: build run-dir
	cd $(RUNDIR) && "$(abspath $(BUILD))/quendal"

run-dir:
	@[ -d $(RUNDIR) ] || { mkdir -p $(RUNDIR) && cp -R samples/. $(RUNDIR)/; }

run-fresh: build
	rm -rf $(RUNDIR)
	$(MAKE) --no-print-directory run

# Warnings are errors here, as in CI.
test:
	cmake -S . -B $(BUILD) -DQUENDAL_WERROR=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	bash bench/run.sh $(BUILD)/quendal samples

bench-qdl: build
	bash bench/qdl.sh $(BUILD)/qdl

# Redraws the README's picture of the main menu with the program itself.
picture: build
	rm -rf $(BUILD)/picture && mkdir -p $(BUILD)/picture && cp -R samples/. $(BUILD)/picture/
	$(BUILD)/quendal_screen_svg $(BUILD)/picture 'L<Enter>C8806.MMM<Enter>' doc/main-menu.svg

install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

clean:
	rm -rf $(BUILD)
