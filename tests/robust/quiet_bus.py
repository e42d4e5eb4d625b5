#!/usr/bin/python3
"""A D-Bus bus that never completes the handshake, for the start-up tests.

  quiet_bus.py silent WHERE      takes connections and reads nothing
  quiet_bus.py after-auth WHERE  answers the first authentication line with
                                 OK, then reads on and answers nothing

WHERE is path:FILE, abstract:NAME or tcp (a free port of 127.0.0.1). Once it
listens, it writes its address (D-Bus form) to stdout.
"""

import socket
import sys
import threading
import time

mode, where = sys.argv[1], sys.argv[2]
kind, _, name = where.partition(":")
if kind == "tcp":
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    address = f"tcp:host=127.0.0.1,port={server.getsockname()[1]}"
else:
    server = socket.socket(socket.AF_UNIX)
    server.bind(name if kind == "path" else "\0" + name)
    address = f"unix:{kind}={name}"
server.listen(8)
print(address, flush=True)


def answer_first_line(client):
    data = b""
    while b"\r\n" not in data:
        got = client.recv(4096)
        if not got:
            return
        data += got
    client.sendall(b"OK 00112233445566778899aabbccddeeff\r\n")
    try:
        while client.recv(4096):
            pass
    except OSError:
        pass


clients = []
while True:
    if mode == "silent":
        time.sleep(3600)
    client = server.accept()[0]
    clients.append(client)
    threading.Thread(target=answer_first_line, args=(client,), daemon=True).start()
