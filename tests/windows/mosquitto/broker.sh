# A Mosquitto broker of a test's own (Debian's, on Linux) for the Windows
# program under Wine, which reaches it on loopback: TLS with a certificate of
# a CA made here (for localhost and 127.0.0.1), and, when a user is given,
# a password. Sourced; the caller has a fail function.
#
#   start_tls_broker <folder> [<user> <password>]
#
# Sets port (a free loopback port) and broker (the process id; the caller
# kills it, e.g. in its EXIT trap). The CA's certificate is <folder>/ca.crt,
# the broker's log <folder>/broker.log.
start_tls_broker() {
  local dir=$1 user=${2:-} password=${3:-}
  mkdir -p "$dir"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=PieceCount test CA" \
    -keyout "$dir/ca.key" -out "$dir/ca.crt" >"$dir/openssl.log" 2>&1 || fail "no CA: $(tail -3 "$dir/openssl.log")"
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout "$dir/server.key" -out "$dir/server.csr" \
    >>"$dir/openssl.log" 2>&1
  printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >"$dir/server.ext"
  openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.crt" -CAkey "$dir/ca.key" -CAcreateserial -days 2 \
    -extfile "$dir/server.ext" -out "$dir/server.crt" >>"$dir/openssl.log" 2>&1 ||
    fail "no server certificate: $(tail -3 "$dir/openssl.log")"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  {
    echo "per_listener_settings false"
    echo "log_dest file $dir/broker.log"
    # Started as root, Mosquitto would become the user "mosquitto", who
    # cannot read this folder.
    echo "user $(id -un)"
    echo "listener $port 127.0.0.1"
    echo "cafile $dir/ca.crt"
    echo "certfile $dir/server.crt"
    echo "keyfile $dir/server.key"
    if [ -n "$user" ]; then
      mosquitto_passwd -b -c "$dir/passwords" "$user" "$password" >/dev/null 2>&1 || fail "mosquitto_passwd failed"
      chmod 600 "$dir/passwords"
      echo "allow_anonymous false"
      echo "password_file $dir/passwords"
    else
      echo "allow_anonymous true"
    fi
  } >"$dir/broker.conf"
  mosquitto -c "$dir/broker.conf" >"$dir/broker.out" 2>&1 &
  broker=$!
  for _ in $(seq 100); do
    (echo >/dev/tcp/127.0.0.1/"$port") 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the broker does not listen: $(tail -3 "$dir/broker.out")"
}
