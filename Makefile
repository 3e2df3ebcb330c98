# The project's commands. `make print` and `make test` are all a newcomer needs.
.PHONY: setup build print test bench format asan tsan plain windows linux32 clean fuzz tidy

JOBS ?= $(shell nproc)

setup:
	@scripts/setup

build: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

print: build
	@mkdir -p out
	scripts/print-test-page build/release out

asan: setup
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

# The Windows DLL (32-bit, shipping) and its 64-bit twin that runs under Wine, each with the host,
# the port and status libraries and the language libraries.
windows: setup
	cmake --preset win32 >/dev/null
	cmake --build --preset win32 -j $(JOBS)
	cmake --preset win64 >/dev/null
	cmake --build --preset win64 -j $(JOBS)

linux32: setup
	cmake --preset linux32 >/dev/null
	cmake --build --preset linux32 -j $(JOBS)

# Only the module and the threads test are built with ThreadSanitizer.
tsan: setup
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)

# The cases that a sanitizer cannot run (its operator new aborts where the library's throws
# bad_alloc): only korvane-print's tests, optimised and without one.
plain: setup
	cmake --preset plain >/dev/null
	cmake --build --preset plain -j $(JOBS)

# Where this machine cannot start 32-bit programs, the 32-bit Windows tests are skipped, and the
# last line says why.
test: asan tsan plain windows linux32
	ctest --preset asan -j $(JOBS)
	ctest --preset tsan
	ctest --preset plain
	@tests/cross/wine32_runs.sh || true

# Not part of the tests: times whole jobs against netpbm's Floyd-Steinberg (a few minutes).
bench: build
	bench/run-bench build/release

format:
	git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format -i

clean:
	rm -rf build out

# The fuzz targets, each run for FUZZ_SECONDS, FUZZ_JOBS at a time, seeded from the default data.
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 6
fuzz: setup
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	scripts/fuzz build/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

# clang-tidy over the module, tools and companions, with the asan build's compile commands; any
# finding fails it (.clang-tidy says which checks and why some are off).
tidy: asan
	run-clang-tidy -quiet -j $(JOBS) -p build/asan '^$(CURDIR)/(src|tools|companions)/'
