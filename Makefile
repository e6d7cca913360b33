# Varnel's front door. `make run` starts the program, `make test` builds
# everything and runs every test; both first install what the project needs.

SHELL := /bin/bash
PRESETS := native sanitize win32

.PHONY: setup build run test bench clean

setup:
	bash scripts/setup.sh

build: setup
	@for p in $(PRESETS); do \
	  cmake --preset $$p >/dev/null && cmake --build --preset $$p || exit 1; \
	done

# On a display the program opens there; without one it runs on a virtual
# display and leaves screenshots in build/screenshots/.
run: setup
	cmake --preset win32 >/dev/null && cmake --build --preset win32
	bash scripts/run.sh

# Each build's tests run even when an earlier one failed; the target fails if any did.
test: build
	@status=0; \
	for p in native sanitize; do ctest --preset $$p || status=1; done; \
	scripts/with-display ctest --preset win32 || status=1; \
	exit $$status

bench: setup
	cmake --preset native >/dev/null && cmake --build --preset native
	cmake --preset win32 >/dev/null && cmake --build --preset win32
	build/native/bin/search_bench
	bash scripts/bench-cli.sh
	scripts/with-display bash scripts/bench-startup.sh

clean:
	rm -rf build/native build/sanitize build/win32
