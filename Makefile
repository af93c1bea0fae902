# Every target installs what is missing first (scripts/install-deps).
JOBS ?= $(shell nproc)

.PHONY: run build arm test clean

run: build
	./build/native/tavanmetre

build:
	scripts/install-deps build
	cmake --preset native
	cmake --build --preset native -j$(JOBS)

arm:
	scripts/install-deps arm
	cmake --preset armhf
	cmake --build --preset armhf -j$(JOBS) --target tavanmetre

# Native tests, the unit tests under the sanitizers, the ciphers' plain C++ paths (which the
# targets without hand-written ones use), the ARM build's tests under qemu-arm and its boots on a
# real ARM kernel under qemu-system-arm (tests/kernel), then each fuzzer for a short fixed time.
test:
	scripts/install-deps test
	cmake --preset dev
	cmake --build --preset dev -j$(JOBS)
	ctest --preset dev
	cmake --preset asan
	cmake --build --preset asan -j$(JOBS)
	ctest --preset asan
	cmake --preset portable
	cmake --build --preset portable -j$(JOBS)
	ctest --preset portable
	cmake --preset armhf
	cmake --build --preset armhf -j$(JOBS)
	ctest --preset armhf
	cmake --preset fuzz
	cmake --build --preset fuzz -j$(JOBS)
	scripts/run-fuzzers build/fuzz/fuzzers 20

clean:
	rm -rf build
