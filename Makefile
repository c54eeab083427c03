# SPDX-License-Identifier: GPL-3.0-or-later
# Developer entry points. Each target installs what is missing first.
.PHONY: deps build run test test-asan fuzz bench package install format clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default

# Only the program: the suites and benchmarks wait for `make test` and `make bench`.
run: deps
	cmake --preset default
	cmake --build --preset default --target tempadix
	@bash scripts/default-printer.sh || true
	./build/default/app/tempadix

test: build
	ctest --preset default

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

# The libFuzzer harnesses, with clang; bash scripts/fuzz.sh SECONDS runs each of them.
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz

bench: deps
	cmake --preset release
	cmake --build --preset release
	bash bench/run.sh build/release

package: deps
	bash scripts/build-package.sh

install: package
	$(if $(filter 0,$(shell id -u)),,sudo) apt-get install -y ./build/package/tempadix_*.deb

# Lays out every C++ file as clang-format 14 (Debian 12's, which CI checks with) does.
format: deps
	bash scripts/check-format.sh --fix

clean:
	rm -rf build
