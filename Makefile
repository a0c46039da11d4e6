# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
BUILD_DIR_RELEASE := build/release

.PHONY: all deps build run test check-format test-debug test-asan test-fuzz fuzz bench clean format

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

# Starts the editor in examples/ on the bundled script. The settings file goes
# to the user's configuration directory, never beside the executable.
run: build
	cd examples && ../$(BUILD_DIR_RELEASE)/app/scrivlet example.vgs

test-debug: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)
	ctest --preset debug -j $(JOBS)

test-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

FUZZ_SECONDS ?= 20

# The whole check: the formatting, the build (warnings are errors), every
# test, then every test again under ASan and UBSan, then every fuzz target
# for a short while.
test: check-format test-debug test-asan test-fuzz

check-format: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	bash fuzz/run-all.sh build/fuzz $(FUZZ_SECONDS)

test-fuzz: fuzz

bench: build
	bash bench/run-all.sh $(BUILD_DIR_RELEASE)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
