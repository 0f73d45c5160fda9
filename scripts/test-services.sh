# Throwaway services for the tests, on the loopback interface only:
# a PostgreSQL cluster (trust authentication, test use only) and an FTP server.
# Sourced by scripts/test.sh.

# A port nobody listens on now, so test runs side by side never meet.
free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

as_postgres() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

start_services() {
  PG_PORT=${PG_PORT:-$(free_port)}
  FTP_PORT=${FTP_PORT:-$(free_port)}
  SERVICE_ROOT=$(mktemp -d /tmp/stockdesk-services.XXXXXX)
  local pgbin
  pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
  PG_CTL="$pgbin/pg_ctl"
  mkdir -p "$SERVICE_ROOT/sock" "$SERVICE_ROOT/ftp"
  [ "$(id -u)" -eq 0 ] && chown -R postgres:postgres "$SERVICE_ROOT"
  chmod 755 "$SERVICE_ROOT"
  as_postgres "$pgbin/initdb" -D "$SERVICE_ROOT/pg" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >/dev/null
  # One role must give its password, as on a real server: the tests show that
  # libpq's password file is all the program needs.
  as_postgres sed -i "1i host all stockdesk_pw 127.0.0.1/32 scram-sha-256" "$SERVICE_ROOT/pg/pg_hba.conf"
  as_postgres "$PG_CTL" -D "$SERVICE_ROOT/pg" -l "$SERVICE_ROOT/pg.log" -w -t 60 \
    -o "-p $PG_PORT -k $SERVICE_ROOT/sock -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" \
    start >/dev/null
  export STOCKDESK_TEST_PG="host=127.0.0.1;port=$PG_PORT;user=postgres"
  export STOCKDESK_TEST_PG_PASSWORD_ROLE="stockdesk_pw:test-only-$RANDOM$RANDOM"
  "$pgbin/psql" -q -h 127.0.0.1 -p "$PG_PORT" -U postgres -d postgres -c \
    "CREATE ROLE stockdesk_pw LOGIN PASSWORD '${STOCKDESK_TEST_PG_PASSWORD_ROLE#*:}'"

  /usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$FTP_PORT" -w -d "$SERVICE_ROOT/ftp" \
    -u user -P pass -r 30000-30999 >"$SERVICE_ROOT/ftp.log" 2>&1 &
  FTP_PID=$!
  for _ in $(seq 100); do
    (exec 3<>/dev/tcp/127.0.0.1/$FTP_PORT) 2>/dev/null && break
    sleep 0.1
  done
  if ! kill -0 "$FTP_PID" 2>/dev/null; then
    echo "The test FTP server did not start:" >&2
    cat "$SERVICE_ROOT/ftp.log" >&2
    return 1
  fi
  export STOCKDESK_TEST_FTP="ftp://user:pass@127.0.0.1:$FTP_PORT/"
  export STOCKDESK_TEST_FTP_ROOT="$SERVICE_ROOT/ftp"
}

stop_services() {
  [ -n "${FTP_PID:-}" ] && kill "$FTP_PID" 2>/dev/null || true
  if [ -n "${SERVICE_ROOT:-}" ]; then
    as_postgres "$PG_CTL" -D "$SERVICE_ROOT/pg" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$SERVICE_ROOT"
  fi
}
