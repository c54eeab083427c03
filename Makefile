# Developer entry points. Each target installs what is missing first.
.PHONY: deps build run test test-asan bench package install clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default

run: build
	@bash scripts/default-printer.sh || true
	./build/default/app/tempadix

test: build
	ctest --preset default

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

bench: deps
	cmake --preset release
	cmake --build --preset release
	bash bench/run.sh build/release

package: deps
	cmake --preset release
	cmake --build --preset release
	cd build/release && cpack -G DEB

install: package
	apt-get install -y ./build/release/tempadix_*.deb

clean:
	rm -rf build
