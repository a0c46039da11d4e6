# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
BUILD_DIR_RELEASE := build/release
BUILD_DIR_PACKAGE := build/package

.PHONY: all deps deps-test build run test check-format test-debug test-asan test-fuzz fuzz bench \
	programs package check-package install clean format

all: build

# What building and running need; the checks add their own tools.
deps:
	@bash scripts/install-deps.sh run

deps-test:
	@bash scripts/install-deps.sh test

build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

# Starts the editor in examples/ on the bundled script. The settings file goes
# to the user's configuration directory, never beside the executable.
run: build
	cd examples && ../$(BUILD_DIR_RELEASE)/app/scrivlet example.vgs

test-debug: deps-test
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)
	ctest --preset debug -j $(JOBS)

test-asan: deps-test
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

FUZZ_SECONDS ?= 20

# The whole check: the formatting, the build (warnings are errors), every
# test, then every test again under ASan and UBSan, then every fuzz target
# for a short while, then the Debian package and the desktop metadata.
test: check-format test-debug test-asan test-fuzz check-package

check-format: deps-test
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

fuzz: deps-test
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	bash fuzz/run-all.sh build/fuzz $(FUZZ_SECONDS)

test-fuzz: fuzz

# A release build of the programs only, for installing and packaging,
# with the hardening flags a Debian package is built with. MAINTAINER="Name
# <address>" sets the package's maintainer (it is kept for later builds).
export DEB_BUILD_MAINT_OPTIONS = hardening=+all
programs: deps
	cmake -S . -B $(BUILD_DIR_PACKAGE) -DCMAKE_BUILD_TYPE=Release -DSCRIVLET_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  $(if $(MAINTAINER),-DSCRIVLET_MAINTAINER="$(MAINTAINER)") >/dev/null
	cmake --build $(BUILD_DIR_PACKAGE) -j $(JOBS) --target scrivlet scrivlet-info scrivlet-lsp

# The Debian package.
package: programs
	rm -f $(BUILD_DIR_PACKAGE)/scrivlet_*.deb
	cd $(BUILD_DIR_PACKAGE) && cpack -G DEB

# A hand install under PREFIX. The desktop learns the new MIME types and
# desktop entry from its caches, which the Debian package has its triggers
# renew; here they are renewed when the tools are there.
PREFIX ?= /usr/local
install: programs
	cmake --install $(BUILD_DIR_PACKAGE) --prefix $(PREFIX)
	-command -v update-mime-database >/dev/null && update-mime-database $(PREFIX)/share/mime
	-command -v update-desktop-database >/dev/null && update-desktop-database $(PREFIX)/share/applications

# Any lintian error or warning fails, and so does any complaint about the
# metadata. (lintian says that root is not recommended; reading a package as
# root is harmless.)
check-package: package deps-test
	lintian --fail-on error,warning $(BUILD_DIR_PACKAGE)/scrivlet_*.deb
	appstreamcli validate --no-net data/io.github.scrivlet.Scrivlet.metainfo.xml
	desktop-file-validate data/scrivlet.desktop

bench: build
	bash bench/run-all.sh $(BUILD_DIR_RELEASE)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
