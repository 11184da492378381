#!/usr/bin/env python3
"""How much of the demo server a third client address gets while two others hold connections.

Starts kp-demo-api under a hard open-file limit (a fresh database in a temporary folder), then
opens --per-address connections from each of two loopback addresses (127.0.0.2, 127.0.0.3) that
reopen as soon as the server closes them, holding them one of two ways:
  slow-heads  a request head sent a byte a second, never finished;
  idle        one kept-alive request answered, then nothing.
Meanwhile a third address (127.0.0.4) sends requests one after another for --seconds (--pause
between them), each on a new connection (or, with --keep-alive, on one connection kept alive and
reopened when closed), and the script prints how many were answered, refused (503) or closed
without a reply, and the 50th and 99th latency percentiles of the answered ones.

Everything goes to loopback, and the run stops by itself after its warm-up and --seconds.

  bench/server/connection_share.py --hold slow-heads --per-address 150
  bench/server/connection_share.py --hold idle --per-address 190 [--keep-alive --pause 200]
"""
import argparse
import os
import resource
import selectors
import socket
import subprocess
import sys
import tempfile
import threading
import time

REQUEST = b"GET /api/App/Init HTTP/1.1\r\nHost: x\r\n\r\n"
SLOW_HEAD = b"GET /api/App/Init HTTP/1.1\r\nHost: x\r\nX-Filler: " + b"a" * 4000


def start_server(binary, config, files, folder):
    def limit():
        resource.setrlimit(resource.RLIMIT_NOFILE, (files, files))

    proc = subprocess.Popen(
        [binary, "--port", "0", "--db", os.path.join(folder, "demo.sqlite"), "--config", config],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, preexec_fn=limit)
    # Seeding the sample course takes a few seconds; a minute at most.
    ready = selectors.DefaultSelector()
    ready.register(proc.stdout, selectors.EVENT_READ)
    line = proc.stdout.readline().decode() if ready.select(timeout=60) else ""
    if "listening on" not in line:
        proc.kill()
        sys.exit("the server did not start: " + line)
    return proc, int(line.strip().rsplit(":", 1)[1])


class Holder(threading.Thread):
    """Keeps `count` connections from `source` open, each reopened when the server closes it."""

    def __init__(self, port, source, count, hold, until):
        super().__init__(daemon=True)
        self.port, self.source, self.count, self.hold, self.until = port, source, count, hold, until
        self.sel = selectors.DefaultSelector()
        self.reopened = 0

    def open(self):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setblocking(False)
        s.bind((self.source, 0))
        s.connect_ex(("127.0.0.1", self.port))
        # state: bytes sent so far, when the next byte is due, reply bytes received
        self.sel.register(s, selectors.EVENT_READ | selectors.EVENT_WRITE, {"sent": 0, "due": 0.0, "got": b""})

    def drop(self, s):
        self.sel.unregister(s)
        s.close()
        self.reopened += 1
        self.open()

    def run(self):
        for _ in range(self.count):
            self.open()
        while time.monotonic() < self.until:
            now = time.monotonic()
            for key, events in self.sel.select(timeout=0.05):
                s, st = key.fileobj, key.data
                if events & selectors.EVENT_READ:
                    try:
                        data = s.recv(65536)
                    except OSError:
                        data = b""
                    if not data:
                        self.drop(s)
                        continue
                    st["got"] += data
                if events & selectors.EVENT_WRITE:
                    err = s.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR)
                    if err:
                        self.drop(s)
                        continue
                    try:
                        if self.hold == "idle":
                            s.send(REQUEST)
                            st["sent"] = len(REQUEST)
                        else:
                            s.send(SLOW_HEAD[:1])
                            st["sent"], st["due"] = 1, now + 1.0
                    except OSError:
                        self.drop(s)
                        continue
                    self.sel.modify(s, selectors.EVENT_READ, st)
            if self.hold == "slow-heads":
                for key in list(self.sel.get_map().values()):
                    s, st = key.fileobj, key.data
                    if 0 < st["sent"] < len(SLOW_HEAD) and st["due"] <= now:
                        try:
                            s.send(SLOW_HEAD[st["sent"]:st["sent"] + 1])
                            st["sent"] += 1
                            st["due"] = now + 1.0
                        except OSError:
                            self.drop(s)
        for key in list(self.sel.get_map().values()):
            key.fileobj.close()


def one_request(port, source):
    """(outcome, seconds): outcome is the status code, "closed" (no reply) or "timeout"."""
    start = time.monotonic()
    got = b""
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.settimeout(10)
    try:
        s.bind((source, 0))
        s.connect(("127.0.0.1", port))
        s.sendall(b"GET /api/App/Init HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
        while True:
            data = s.recv(65536)
            if not data:
                break
            got += data
    except socket.timeout:
        return "timeout", time.monotonic() - start
    except OSError:
        pass  # reset: what arrived before it counts
    finally:
        s.close()
    took = time.monotonic() - start
    if not got.startswith(b"HTTP/1.1 "):
        return "closed", took
    return got.split(b" ", 2)[1].decode(), took


class KeptAlive:
    """One connection from `source` kept alive for request after request, reopened when closed."""

    def __init__(self, port, source):
        self.port, self.source, self.s = port, source, None

    def request(self):
        start = time.monotonic()
        if self.s is None:
            self.s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            self.s.settimeout(10)
            self.s.bind((self.source, 0))
            self.s.connect(("127.0.0.1", self.port))
        got = b""
        try:
            self.s.sendall(REQUEST)
            while b"\r\n\r\n" not in got or len(got) < got.index(b"\r\n\r\n") + 4 + self.length(got):
                data = self.s.recv(65536)
                if not data:
                    break
                got += data
        except socket.timeout:
            self.close()
            return "timeout", time.monotonic() - start
        except OSError:
            pass
        took = time.monotonic() - start
        if not got.startswith(b"HTTP/1.1 "):
            self.close()
            return "closed", took
        if b"Connection: close" in got:
            self.close()
        return got.split(b" ", 2)[1].decode(), took

    @staticmethod
    def length(got):
        head = got[:got.index(b"\r\n\r\n")].decode(errors="replace")
        for line in head.split("\r\n"):
            if line.lower().startswith("content-length:"):
                return int(line.split(":", 1)[1])
        return 0

    def close(self):
        if self.s is not None:
            self.s.close()
            self.s = None


def percentile(values, p):
    if not values:
        return float("nan")
    values = sorted(values)
    return values[min(len(values) - 1, int(p / 100 * len(values)))]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    ap = argparse.ArgumentParser()
    ap.add_argument("--server", default=os.path.join(root, "build-dev/server/kp-demo-api"))
    ap.add_argument("--config", default=os.path.join(root, "config/kp.json"))
    ap.add_argument("--files", type=int, default=1024, help="the server's hard open-file limit")
    ap.add_argument("--hold", choices=["slow-heads", "idle"], default="slow-heads")
    ap.add_argument("--per-address", type=int, default=150)
    ap.add_argument("--warm-up", type=float, default=3)
    ap.add_argument("--seconds", type=float, default=20)
    ap.add_argument("--keep-alive", action="store_true",
                    help="the third address keeps one connection alive rather than one per request")
    ap.add_argument("--pause", type=float, default=0, help="milliseconds between the third address's requests")
    args = ap.parse_args()

    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    with tempfile.TemporaryDirectory() as folder:
        proc, port = start_server(args.server, args.config, args.files, folder)
        try:
            until = time.monotonic() + args.warm_up + args.seconds
            holders = [Holder(port, source, args.per_address, args.hold, until) for source in ("127.0.0.2", "127.0.0.3")]
            for h in holders:
                h.start()
            time.sleep(args.warm_up)
            outcomes, answered = {}, []
            kept = KeptAlive(port, "127.0.0.4") if args.keep_alive else None
            while time.monotonic() < until and sum(outcomes.values()) < 100000:
                outcome, took = kept.request() if kept else one_request(port, "127.0.0.4")
                outcomes[outcome] = outcomes.get(outcome, 0) + 1
                if outcome == "200":
                    answered.append(took)
                time.sleep(args.pause / 1000)
            if kept:
                kept.close()
            for h in holders:
                h.join()
        finally:
            proc.terminate()
            proc.wait(timeout=10)
    total = sum(outcomes.values())
    print(f"hold {args.hold}, {args.per_address} connections from each of two addresses, "
          f"open-file limit {args.files}, {args.seconds:.0f} s, third address "
          f"{'keeps its connection alive' if args.keep_alive else 'opens a connection per request'}")
    print(f"third address: {total} requests: " +
          ", ".join(f"{k}: {v}" for k, v in sorted(outcomes.items())))
    print(f"answered share {100.0 * len(answered) / max(total, 1):.1f} %, "
          f"p50 {1000 * percentile(answered, 50):.1f} ms, p99 {1000 * percentile(answered, 99):.1f} ms")
    print("holders reopened: " + ", ".join(str(h.reopened) for h in holders))


if __name__ == "__main__":
    main()
