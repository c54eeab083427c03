#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The keyring on a private session bus: first with nothing answering for the keyring there, then
# with a gnome-keyring-daemon of the test's own (store, look up, clear), then with that daemon
# stopped (each call gives up after its wait).
# Usage: tst_keyring.sh TEST_PROGRAM
set -u
program=$1
failed=0

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home XDG_DATA_HOME=$work/data
mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$HOME" "$XDG_DATA_HOME"
bus=""
keyring=""
cleanup() {
  [ -n "$keyring" ] && kill -CONT "$keyring" 2>/dev/null && kill "$keyring" 2>/dev/null
  [ -n "$bus" ] && kill "$bus" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A session bus that starts no service by itself: the keyring is there only when started here.
cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$XDG_RUNTIME_DIR/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile &
bus=$!
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/bus" ] && break; sleep 0.1; done

run() { # fault-or-empty test-function
  TEMPADIX_TEST_KEYRING_FAULT=$1 "$program" "$2" || failed=1
}

run "aucun trousseau ne répond sur le bus de session" unanswered

if ! command -v gnome-keyring-daemon >/dev/null; then
  TEMPADIX_TEST_KEYRING= "$program" storeLookUpClear || failed=1
  exit $failed
fi
# Its login keyring, made and unlocked with the password given on its input, is the default
# collection.
printf 'tempadix' | gnome-keyring-daemon --foreground --unlock --components=secrets \
  >"$work/keyring.out" 2>&1 &
keyring=$!
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null \
    | grep -q 'boolean true' && break
  sleep 0.1
done
TEMPADIX_TEST_KEYRING=1 "$program" storeLookUpClear || { failed=1; cat "$work/keyring.out"; }

kill -STOP "$keyring"
run "le trousseau n'a pas répondu" unanswered
exit $failed
