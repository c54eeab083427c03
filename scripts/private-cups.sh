# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts that print a real job without touching the machine's CUPS configuration or
# default printer: a private scheduler with its own folders and socket, whose default queue, an
# A4 printer, writes each job to one file. Needs root, as cupsd does.
#
#   start_private_cups        starts it; exports CUPS_SERVER (its socket) and CUPS_SERVERROOT,
#                             sets PRIVATE_CUPS_OUT (the queue's output file) and
#                             PRIVATE_CUPS_HOME (a HOME for clients, without the user's lpoptions)
#   press_imprimer WINDOW     clicks the program window's "Imprimer" button
#   wait_private_cups_job S   waits at most S seconds for a job to be written out entirely
#   private_cups_log          prints the scheduler's error log
#   stop_private_cups         stops it, removes its folders and gives the environment back;
#                             safe to call when it was never started

PRIVATE_CUPS_PID=
PRIVATE_CUPS_BASE=
PRIVATE_CUPS_DIR=
PRIVATE_CUPS_OUT=
PRIVATE_CUPS_HOME=
private_cups_saved=()

start_private_cups() {
  # Filters and the file device run as "lp" when the scheduler runs as root, so every folder
  # above the spool must let others through: not the caller's TMPDIR, often private. Under
  # AppArmor cupsd may only use folders below /run/cups.
  local parent=/tmp
  if grep -qs '^Y' /sys/module/apparmor/parameters/enabled; then
    mkdir -p /run/cups
    parent=/run/cups
  fi
  PRIVATE_CUPS_BASE=$(mktemp -d -p "$parent" tempadix-cups-XXXXXX)
  local cups=$PRIVATE_CUPS_BASE/cups
  PRIVATE_CUPS_DIR=$cups
  PRIVATE_CUPS_OUT=$cups/planning.pdf
  PRIVATE_CUPS_HOME=$cups/home
  mkdir -p "$cups"/spool/tmp "$cups"/cache "$cups"/state "$cups"/log "$cups"/home

  cat >"$cups/cupsd.conf" <<CONF
Listen $cups/cups.sock
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

  cat >"$cups/cups-files.conf" <<CONF
ServerRoot $cups
RequestRoot $cups/spool
TempDir $cups/spool/tmp
CacheDir $cups/cache
StateDir $cups/state
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
FileDevice Yes
CONF

  # A laser printer's margins, and one filter that passes the PDF through: a queue without a
  # filter sends nothing to a file device.
  cat >"$cups/planning.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PLANNING.PPD"
*Manufacturer: "Tempadix"
*Product: "(Planning)"
*ModelName: "Planning en PDF"
*ShortNickName: "Planning en PDF"
*NickName: "Planning en PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*cupsFilter: "application/pdf 0 gziptoany"
*OpenUI *PageSize/Media Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4: "12 12 583 830"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
PPD

  chmod -R a+rwX "$cups"
  chmod a+rx "$PRIVATE_CUPS_BASE"
  cupsd -f -c "$cups/cupsd.conf" -s "$cups/cups-files.conf" >/dev/null 2>&1 &
  PRIVATE_CUPS_PID=$!

  # Nothing else may lead the clients to the machine's scheduler or its default printer:
  # client.conf and lpoptions are read from CUPS_SERVERROOT and HOME.
  local name
  private_cups_saved=()
  for name in CUPS_SERVER CUPS_SERVERROOT PRINTER LPDEST; do
    if [ -n "${!name+set}" ]; then private_cups_saved+=("$name=${!name}"); fi
  done
  export CUPS_SERVER=$cups/cups.sock CUPS_SERVERROOT=$cups
  unset PRINTER LPDEST

  local _
  for _ in $(seq 50); do
    [ -S "$CUPS_SERVER" ] && break
    kill -0 "$PRIVATE_CUPS_PID" 2>/dev/null || break
    sleep 0.2
  done
  [ -S "$CUPS_SERVER" ] || return 1
  HOME=$PRIVATE_CUPS_HOME lpadmin -p Planning -E -v "file://$PRIVATE_CUPS_OUT" -P "$cups/planning.ppd" 2>/dev/null &&
    HOME=$PRIVATE_CUPS_HOME lpadmin -d Planning
}

# The middle of the button, in the window's own coordinates (see app/form1.cpp). The window
# gets the keyboard focus first, as a user's click would give it.
press_imprimer() {
  xdotool windowfocus --sync "$1" mousemove --window "$1" 261 188 click 1
}

# Done when the output file has something in it and the scheduler has no job left to finish:
# the file device writes as the job goes.
wait_private_cups_job() {
  local _
  for _ in $(seq $(($1 * 5))); do
    if [ -s "$PRIVATE_CUPS_OUT" ] && [ -z "$(HOME=$PRIVATE_CUPS_HOME lpstat -o 2>/dev/null)" ]; then
      return 0
    fi
    sleep 0.2
  done
  return 1
}

private_cups_log() {
  cat "$PRIVATE_CUPS_DIR/log/error_log" 2>/dev/null || echo "(journal du planificateur vide)"
}

stop_private_cups() {
  if [ -n "$PRIVATE_CUPS_PID" ]; then
    kill "$PRIVATE_CUPS_PID" 2>/dev/null || true
    wait "$PRIVATE_CUPS_PID" 2>/dev/null || true
    PRIVATE_CUPS_PID=
  fi
  if [ -n "$PRIVATE_CUPS_BASE" ]; then
    unset CUPS_SERVER CUPS_SERVERROOT
    local saved
    for saved in "${private_cups_saved[@]}"; do export "${saved?}"; done
    rm -rf "$PRIVATE_CUPS_BASE"
    PRIVATE_CUPS_BASE=
  fi
}
