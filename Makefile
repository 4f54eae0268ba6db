# Thin wrapper over CMake: `make run` and `make test` work on a fresh clone.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RUNDIR ?= $(BUILD)/run

.PHONY: all build run test bench bench-qdl clean

all: build

build:
	cmake -S . -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# A fresh copy of the samples each time, so the repository's stay untouched.
run: build
	rm -rf $(RUNDIR) && mkdir -p $(RUNDIR) && cp -R samples/. $(RUNDIR)/
	cd $(RUNDIR) && ../quendal

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	bash bench/run.sh $(BUILD)/quendal samples

bench-qdl: build
	bash bench/qdl.sh $(BUILD)/qdl

clean:
	rm -rf $(BUILD)
