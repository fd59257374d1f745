#!/usr/bin/env bash
# Installs what is missing, builds, makes the demo data (once) and starts the program on it.
# The demo keeps its settings, ODBC data source, database and log under build/demo, apart from
# the user's own settings.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"

demo="$top/build/demo"
client="$demo/mobileclient"
database="$client/sqlite/sqlite_db/QUORLAAGENT/QuorlaAgent.db"
mkdir -p "$demo/config/quorlaagent" "$(dirname "$database")"
chmod 700 "$demo/config/quorlaagent"

if [ ! -f "$database" ]; then
  "$top/build/tools/makedemodb" --output "$database"
fi

# The demo's settings: the SQLite database kind on the data source QuorlaAgent, the mobile client's
# folder and the report templates of the source tree. Written only once, so the user's choices stay.
reg_escape() { printf '%s' "$1" | sed -e 's/\\/\\\\/g' -e 's/"/\\"/g'; }
settings="$demo/config/quorlaagent/registry.reg"
if [ ! -f "$settings" ]; then
  umask 077
  cat > "$settings" <<REG
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\Software\\Oracle\\Lite]
"MOBILE_CLIENT_HOME"="$(reg_escape "$client/")"

[HKEY_CURRENT_USER\\Software\\Zelto\\QuorlaAgent]
"Login"="quorlaagent"
"DatabaseType"="2"
"DataSource"="QuorlaAgent"
"Language"="0"
"ReportDirectory"="$(reg_escape "$top/reports")"
REG
fi
# The demo has no mobile client: "Sincronizza" starts this stand-in for its synchronisation program,
# which only says what the real one would do.
mkdir -p "$client/bin"
cat > "$client/bin/msync" <<'MSYNC'
#!/bin/sh
# Stand-in for the mobile client's synchronisation program: the demo has no company server.
message="msync (demo stand-in): the mobile client would now send the orders marked as sent in
$(pwd)/sqlite/sqlite_db/QUORLAAGENT/QuorlaAgent.db to the company and bring the company's data
(customers, articles, prices, ledger) into it. This demo has no company server: nothing was exchanged."
printf '%s\n' "$message" >&2
printf '%s %s\n\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$message" >> msync.log
MSYNC
chmod 755 "$client/bin/msync"

odbcini="$demo/odbc.ini"
if [ ! -f "$odbcini" ]; then
  printf '[QuorlaAgent]\nDriver=SQLite3\nDatabase=%s\n' "$database" > "$odbcini"
fi

cd "$demo"
export XDG_CONFIG_HOME="$demo/config" ODBCINI="$odbcini"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the program on a virtual one (xvfb-run)." >&2
  exec xvfb-run -a "$top/build/quorlaagent"
fi
exec "$top/build/quorlaagent"
