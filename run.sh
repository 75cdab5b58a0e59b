#!/usr/bin/env bash
# Installs what is missing, builds Horn Dash (Release) and starts it; arguments go to horndash.
#   ./run.sh --web [--port N] [--host H]   builds the browser version and serves build-web/
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

"$here/scripts/setup"

if [ "${1:-}" = "--web" ]; then
  shift
  port=8080
  host=127.0.0.1
  while [ $# -gt 0 ]; do
    case "$1" in
      --port) port=${2:?--port needs a port number}; shift 2 ;;
      --port=*) port=${1#--port=}; shift ;;
      --host) host=${2:?--host needs an address}; shift 2 ;;
      --host=*) host=${1#--host=}; shift ;;
      *) echo "run.sh: unknown option '$1' (--web takes --port N and --host H)" >&2; exit 2 ;;
    esac
  done
  case "$port" in
    ''|*[!0-9]*) echo "run.sh: --port: '$port' is not a port number" >&2; exit 2 ;;
  esac
  "$here/scripts/web-build"
  case "$host" in
    127.*|localhost|::1) ;;
    *) echo "run.sh: listening on $host: anyone who can reach this machine can load the game;" \
         "a plain-http address other than localhost is no secure context, so the page runs" \
         "without offline caching or the other-tab check (see the README)" >&2 ;;
  esac
  shown=$host
  case "$host" in *:*) shown="[$host]" ;; esac
  echo "Horn Dash on http://$shown:$port/ (Ctrl-C stops the server)"
  exec python3 -m http.server --bind "$host" --directory "$here/build-web" "$port"
fi

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
cmake -S "$here" -B "$here/build-release" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DHORNDASH_TESTS=OFF -DHORNDASH_BENCH=OFF >/dev/null
cmake --build "$here/build-release" -j "$(nproc)" --target horndash
exec "$here/build-release/app/horndash" "$@"
