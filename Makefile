# Every target installs what is missing first (scripts/install-deps).
JOBS ?= $(shell nproc)

.PHONY: run build arm armel arm64 test clean

run: build
	./build/native/tavanmetre

build:
	scripts/install-deps build
	cmake --preset native
	cmake --build --preset native -j$(JOBS)

# The device binaries, static and stripped: build/armhf, build/armel, build/arm64/tavanmetre.
arm:
	scripts/install-deps arm
	cmake --preset armhf
	cmake --build --preset armhf -j$(JOBS) --target tavanmetre

armel:
	scripts/install-deps armel
	cmake --preset armel
	cmake --build --preset armel -j$(JOBS) --target tavanmetre

arm64:
	scripts/install-deps arm64
	cmake --preset arm64
	cmake --build --preset arm64 -j$(JOBS) --target tavanmetre

# Native tests, the unit tests under the sanitizers, the ciphers' plain C++ paths (which the
# targets without hand-written ones use), each device build's tests under qemu-user (armel's
# under an ARMv5 model) and the armhf binary's boots on a real ARM kernel under qemu-system-arm
# (tests/kernel), then each fuzzer for a short fixed time.
TEST_PRESETS = dev asan portable armhf armel arm64
test:
	scripts/install-deps test
	set -e; for preset in $(TEST_PRESETS); do \
	  echo "== $$preset"; \
	  cmake --preset $$preset; \
	  cmake --build --preset $$preset -j$(JOBS); \
	  ctest --preset $$preset; \
	done
	cmake --preset fuzz
	cmake --build --preset fuzz -j$(JOBS)
	scripts/run-fuzzers build/fuzz/fuzzers 20

clean:
	rm -rf build
