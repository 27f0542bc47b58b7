# The two commands of the README: both do all set-up on a fresh machine.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test run bench install clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	bash scripts/run-sample.sh $(BUILD)

bench: build
	bash bench/run.sh $(BUILD)

# PREFIX=/usr/local by default; DESTDIR stages the files elsewhere.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)
