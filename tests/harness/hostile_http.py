#!/usr/bin/env python3
"""A hostile HTTP server for the update's limits: it serves the files of ROOT as they are,
except the one path named in ROOT/hostile.mode ("MODE /path", read at every request), which
it answers as MODE says:

  silence        headers with the file's true length, then nothing, the connection held
  no-answer      the request read, then nothing at all, the connection held
  drip           headers with the file's true length, then one byte a second
  huge-length    "Content-Length: 1000000000000", then bytes without end
  endless        no length, bytes without end
  release        any request closes every held connection first (lets go of a client left
                 waiting on one), then is answered as usual

Held connections stay open until the server ends or a request in release mode comes. Once
the headers of a silence or drip answer are out, the server writes ROOT/hostile.held, so a
test knows its client is now held. Run through test_server.py (kind
http-hostile).
"""
import os
import socket
import threading
import time


def _mode(root):
    try:
        with open(os.path.join(root, "hostile.mode")) as f:
            parts = f.read().split()
        return (parts[0], parts[1]) if len(parts) == 2 else (None, None)
    except OSError:
        return (None, None)


def _read_request(connection):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = connection.recv(4096)
        if not chunk:
            return None
        data += chunk
    line = data.split(b"\r\n", 1)[0].decode("latin-1").split()
    return line[1] if len(line) >= 2 else None


def _headers(connection, length):
    head = "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n"
    if length is not None:
        head += f"Content-Length: {length}\r\n"
    connection.sendall((head + "\r\n").encode("latin-1"))


def _mark_held(root):
    with open(os.path.join(root, "hostile.held"), "w") as f:
        f.write("held\n")


def _hold(connection, held):
    held.append(connection)  # open, and silent, until the server ends


def _handle(connection, root, held):
    try:
        path = _read_request(connection)
        if path is None:
            connection.close()
            return
        mode, hostile_path = _mode(root)
        if mode == "release":
            while held:
                try:
                    held.pop().close()
                except (OSError, IndexError):
                    pass
            mode = None
        local = os.path.join(root, path.lstrip("/").replace("/", os.sep))
        if mode and path == hostile_path:
            body = open(local, "rb").read() if os.path.isfile(local) else b"x" * 1000
            if mode == "no-answer":
                return _hold(connection, held)
            if mode == "silence":
                _headers(connection, len(body))
                _mark_held(root)
                return _hold(connection, held)
            if mode == "drip":
                _headers(connection, len(body))
                _mark_held(root)
                for b in body:
                    connection.sendall(bytes([b]))
                    time.sleep(1)
                connection.close()
                return
            _headers(connection, 1000000000000 if mode == "huge-length" else None)
            block = b"x" * 65536
            while True:
                connection.sendall(block)
        if not os.path.isfile(local):
            connection.sendall(b"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")
            connection.close()
            return
        body = open(local, "rb").read()
        _headers(connection, len(body))
        connection.sendall(body)
        connection.close()
    except OSError:
        try:
            connection.close()
        except OSError:
            pass


def listen():
    """The listening socket on 127.0.0.1 and a free port."""
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    return listener


def serve_forever(listener, root):
    held = []
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=_handle, args=(connection, root, held), daemon=True).start()
