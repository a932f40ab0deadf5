#!/usr/bin/python3
"""Sends UDP datagrams from a process of its own, as another program on the network would.

Payloads are given in hexadecimal so that any byte can be sent. Prints "@sent N" when done.
With --flood, sends for a number of seconds at a rate, alternating the first payload with
distinct texts, to the target port and to every --also port (a reference receiver).
"""
import argparse
import socket
import sys
import time


def queued_bytes(port):
    """The bytes waiting in the queues of 127.0.0.1's UDP sockets bound to `port`."""
    local = "0100007F:%04X" % port
    total = 0
    with open("/proc/net/udp") as table:
        next(table)
        for line in table:
            fields = line.split()
            if len(fields) > 4 and fields[1] == local:
                total += int(fields[4].split(":")[1], 16)
    return total


def wait_for_room(port, below):
    """Waits while the receiver has not read what it was sent, as a sender paced by its acks."""
    while below and queued_bytes(port) > below:
        time.sleep(0.001)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--source", default="127.0.0.1", help="local address to send from")
    p.add_argument("--delay-ms", type=int, default=0, help="wait before the first datagram")
    p.add_argument("--gap-ms", type=int, default=0, help="wait between datagrams")
    p.add_argument("--repeat", type=int, default=1, help="send the whole list this many times")
    p.add_argument("--flood-rate", type=int, default=0, help="datagrams a second")
    p.add_argument("--flood-seconds", type=float, default=0)
    p.add_argument("--also", type=int, action="append", default=[], help="another port")
    p.add_argument("--paced-below", type=int, default=0,
                   help="before each datagram, wait while the target's queue holds more bytes")
    p.add_argument("payloads", nargs="*")
    a = p.parse_args()
    payloads = [bytes.fromhex(h) for h in a.payloads]
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1 << 20)
    s.bind((a.source, 0))
    targets = [(a.host, a.port)] + [(a.host, port) for port in a.also]
    if a.delay_ms:
        time.sleep(a.delay_ms / 1000)
    sent = 0
    if a.flood_rate:
        total = int(a.flood_rate * a.flood_seconds)
        start = time.monotonic()
        for n in range(total):
            due = start + n / a.flood_rate
            wait = due - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            data = payloads[0] if n % 2 == 0 else b"<POD><EmissionId:F%07d>" % n
            for t in targets:
                s.sendto(data, t)
            sent += 1
    else:
        for _ in range(a.repeat):
            for data in payloads:
                wait_for_room(a.port, a.paced_below)
                for t in targets:
                    s.sendto(data, t)
                sent += 1
                if a.gap_ms:
                    time.sleep(a.gap_ms / 1000)
    print("@sent %d" % sent)
    sys.stdout.flush()


if __name__ == "__main__":
    main()
