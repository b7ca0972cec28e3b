# Sourced: served_port LOG PID [TRIES] prints the port an account server started in the
# background says it serves on ("accountd: serving https://127.0.0.1:PORT" in LOG), waiting
# 50 ms a try while the process PID runs; prints nothing if it ended or TRIES ran out first
# (default 200: ten seconds).
served_port() {
  local log="$1" pid="$2" tries="${3:-200}" port=""
  for _ in $(seq "$tries"); do
    port="$(sed -n 's|.*accountd: serving https://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$log" 2> /dev/null | sed -n 1p)"
    [ -n "$port" ] && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.05
  done
  printf '%s' "$port"
}
