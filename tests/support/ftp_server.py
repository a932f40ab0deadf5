#!/usr/bin/python3
"""An FTP server for the tests, on 127.0.0.1 and a port of its own choice ("PORT <n>" on the
first line of its output). Options make it misbehave the ways the tests need."""

import argparse
import errno
import json
import logging
import os
import socket
import struct
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, PassiveDTP, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--home", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--read-only", action="store_true")
    parser.add_argument("--upload-rate", type=int, default=0, help="bytes a second")
    parser.add_argument("--receive-buffer", type=int, default=0,
                        help="the data connections' receive buffer, bytes (0: the system's)")
    parser.add_argument("--stop-reading-after", type=int, default=0, help="bytes")
    parser.add_argument("--break-listing-after", type=int, default=0, help="lines")
    parser.add_argument("--refuse-store", action="store_true", help="452 to STOR")
    parser.add_argument("--no-rename-over", action="store_true",
                        help="RNTO onto an existing file is refused")
    parser.add_argument("--tls-folder", default="", help="where the authority and keys go")
    parser.add_argument("--disk-bytes", type=int, default=0,
                        help="bytes the disk takes before it is full (ENOSPC)")
    parser.add_argument("--port-below", type=int, default=0,
                        help="listen on a free port under this number (0: any)")
    parser.add_argument("--faults", default="",
                        help="a JSON file of faults the test may change while the server runs")
    return parser.parse_args()


def current_faults(options):
    """The faults the test set last (read again at each use, so a test can make the server good
    or bad between two requests):
    - silent_on: commands never answered (nothing is done for them either);
    - silent_after_data: a stored file gets no reply after its data;
    - keep_bytes: a stored file keeps only its first N bytes, and the transfer still succeeds;
    - refuse_store_suffix, refuse_store_reply: STOR of a name ending so gets that reply;
    - rename_part_code: RNTO of a temporary ".part" file is refused with this code;
    - refuse_size: SIZE is not implemented (true: "502 Command not implemented."; a text: that
      reply);
    - endless_listing: LIST sends lines for ever;
    - fail_store_after, fail_store_reply: a file being stored fails with that reply once this
      many bytes arrived (the data connection closes); with fail_store_suffix, only a file whose
      name ends so;
    - close_control_after: the control connection closes once this many bytes of a file
      arrived; with close_control_suffix, only a file whose name ends so;
    - silent_on_suffix: {command: suffix}: that command is never answered (nor run) when its
      argument ends with the suffix;
    - delay_reply, run_late, away_after: lists of {"command", "seconds", "suffix" and "nth"
      (both optional)} for a command whose argument ends with the suffix (only the nth such
      command when "nth" is set): delay_reply runs the command at once
      and sends its reply that many seconds later; run_late runs it (and replies) that many
      seconds later; away_after runs it and replies, then the server takes no command on any
      connection for that many seconds (the commands that come meanwhile run afterwards, in
      order);
    - close_after: a list of {"command", "suffix" and "nth" (both optional)}, as for the timed
      faults: the command runs and is answered, then the control connection closes (new
      connections are taken); the reply and the close leave together, so that a client reading
      the reply finds the connection closed behind it;
    - close_unanswered_after, reset_unanswered_after: lists of the same entries: the command runs
      and gets no reply, then the control connection closes (or is reset: the client reads
      ECONNRESET, with no end of stream before it); new connections are taken;
    - refuse_dele_suffix: DELE of a name ending so is refused with 550;
    - close_control_after_store: the control connection closes right after the reply that ends
      a stored file;
    - close_control_on_opening: the control connection closes right after the reply that opens
      the store (125 or 150) of a name ending with this suffix, before the file's data ends;
    - refuse_connections_after_close: with close_control_after_store or
      close_control_on_opening, the server then takes no new connection (its port refuses
      them), so a client cannot go on over another one; a text instead of true: once that close
      came, every new connection gets that reply and is closed, for as long as the fault is set;
    - no_rename_over: RNTO onto an existing file is refused, as with --no-rename-over, for as
      long as the fault is set;
    - refuse_mlst: MLST is not understood (500), as SIZE is with refuse_size;
    - hold_reading_after: a file being stored is read up to this many bytes (a block more at
      most), then not at all while the fault is set; once it is taken away the reading goes on;
    - greet_with: every new connection gets this reply instead of the greeting, then is closed
      (a server at its connection limit: "421 Too many connections (2) from this IP").
    Whatever the faults, the goodbye (221) and the end of the connection leave together."""
    if not options.faults:
        return {}
    try:
        with open(options.faults, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


class EndlessListing:
    """A listing producer that never ends."""

    def __init__(self):
        self._count = 0

    def more(self):
        lines = []
        for _ in range(1000):
            self._count += 1
            lines.append("-rw-r--r--   1 owner group %12d Dec 14 23:53 file%d.mp3\r\n"
                         % (self._count, self._count))
        return "".join(lines).encode("ascii")


def make_certificates(folder):
    """An authority of its own and a server certificate for 127.0.0.1 signed by it."""
    from OpenSSL import crypto

    def new_key():
        key = crypto.PKey()
        key.generate_key(crypto.TYPE_RSA, 2048)
        return key

    def new_certificate(subject, issuer, key, serial, extensions):
        cert = crypto.X509()
        cert.set_version(2)
        cert.get_subject().CN = subject
        cert.set_serial_number(serial)
        cert.gmtime_adj_notBefore(-3600)
        cert.gmtime_adj_notAfter(24 * 3600)
        cert.set_issuer(issuer.get_subject() if issuer else cert.get_subject())
        cert.set_pubkey(key)
        cert.add_extensions(extensions)
        return cert

    authority_key = new_key()
    authority = new_certificate("Feedmill test authority", None, authority_key, 1, [
        crypto.X509Extension(b"basicConstraints", True, b"CA:TRUE"),
        crypto.X509Extension(b"keyUsage", True, b"keyCertSign, cRLSign"),
    ])
    authority.sign(authority_key, "sha256")
    server_key = new_key()
    server = new_certificate("127.0.0.1", authority, server_key, 2, [
        crypto.X509Extension(b"basicConstraints", True, b"CA:FALSE"),
        crypto.X509Extension(b"subjectAltName", False, b"IP:127.0.0.1, DNS:localhost"),
        crypto.X509Extension(b"extendedKeyUsage", False, b"serverAuth"),
    ])
    server.sign(authority_key, "sha256")
    paths = {name: os.path.join(folder, name)
             for name in ("authority.pem", "server.pem", "server.key")}
    with open(paths["authority.pem"], "wb") as f:
        f.write(crypto.dump_certificate(crypto.FILETYPE_PEM, authority))
    with open(paths["server.pem"], "wb") as f:
        f.write(crypto.dump_certificate(crypto.FILETYPE_PEM, server))
    with open(paths["server.key"], "wb") as f:
        f.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, server_key))
    return paths


def tls_context(paths):
    """The server's TLS context, with a session id context: clients resume the control
    connection's session on each data connection, and OpenSSL refuses a resumption without one."""
    from OpenSSL import SSL
    context = SSL.Context(SSL.SSLv23_METHOD)
    context.set_options(SSL.OP_NO_SSLv2 | SSL.OP_NO_SSLv3)
    context.use_certificate_chain_file(paths["server.pem"])
    context.use_privatekey_file(paths["server.key"])
    context.set_session_id(b"feedmill-test-server")
    return context


def data_handler_class(base, options):
    class TestDTPHandler(base):
#The base class reads through this alias of its handle_read.
        def handle_read_event(self):
            if self.receive and not self._closed and self._holds_reading():
                self.del_channel()
                self.ioloop.call_later(0.01, self._read_once_released)
                return
            super().handle_read_event()
            if self.receive and not self._closed:
                faults = current_faults(options)
                after = faults.get("fail_store_after", 0)
                if (after and self.get_transmitted_bytes() >= after
                        and self._stores_name_ending(faults.get("fail_store_suffix", ""))):
                    self._resp = (faults.get("fail_store_reply", "452 Disk full."), logging.debug)
                    self.close()
                    return
                after = faults.get("close_control_after", 0)
                if (after and self.get_transmitted_bytes() >= after
                        and self._stores_name_ending(faults.get("close_control_suffix", ""))):
                    self.cmd_channel.close()
                    return
            limit = options.stop_reading_after
            if limit and self.get_transmitted_bytes() >= limit and not self._closed:
#The socket stays open but nothing reads it any more : the client stalls.
                self.del_channel()

        def _stores_name_ending(self, suffix):
            name = getattr(self.file_obj, "name", "") if self.file_obj is not None else ""
            return str(name).endswith(suffix)

        def _holds_reading(self):
            after = current_faults(options).get("hold_reading_after", 0)
            return bool(after) and self.get_transmitted_bytes() >= after

        def _read_once_released(self):
            if self._closed:
                return
            if self._holds_reading():
                self.ioloop.call_later(0.01, self._read_once_released)
                return
            self.cmd_channel.logline("reading goes on")
            self.modify_ioloop_events(self.ioloop.READ)

        def readable(self):
#A TLS client starts its handshake as soon as the data connection opens, before
#the command that uses it; the base class would take that for a hang - up.
            if getattr(self, "_ssl_requested", False) and not self._ssl_established:
                return True
            return super().readable()

        def close(self):
            if options.break_listing_after and self.cmd == "LIST" and not self._closed:
                self._resp = ("426 Connection closed; transfer aborted.", logging.debug)
            faults = current_faults(options)
            if self.receive and faults.get("silent_after_data"):
                self._resp = None
            closes_control = (self.receive and not self._closed
                              and faults.get("close_control_after_store"))
            super().close()
            if closes_control:
                self.cmd_channel.close_when_done()
                self.cmd_channel._refuse_after_close(faults)

    if base is ThrottledDTPHandler and options.upload_rate:
        TestDTPHandler.read_limit = options.upload_rate
    return TestDTPHandler


# How many commands each timed fault has matched so far, by the fault's text.
_matched = {}


def matching_fault(faults, key, cmd, args):
    """The first entry of the list `key` of the faults that names `cmd` with an argument ending
    with its suffix, and whose "nth" (when set) is the count of such commands so far; None when
    there is none."""
    argument = str(args[0]) if args else ""
    for entry in faults.get(key, []):
        if entry.get("command") == cmd and argument.endswith(entry.get("suffix", "")):
            text = key + json.dumps(entry, sort_keys=True)
            _matched[text] = _matched.get(text, 0) + 1
            if entry.get("nth", 0) in (0, _matched[text]):
                return entry
    return None


# The moment until which the server takes no command (away_after), for every connection.
_away_until = [0.0]

# A close of close_control_on_opening came, after which refuse_connections_after_close answers.
_closed_once = [False]


def control_handler_class(base, options):
    class TestFTPHandler(base):
        def process_command(self, cmd, *args, **kwargs):
            away = _away_until[0] - time.monotonic()
            if away > 0:
                self.logline("away: %s waits %.1f s" % (cmd, away))
                self.ioloop.call_later(away, self._run_if_open, cmd, args, kwargs)
                return None
            faults = current_faults(options)
            if cmd in faults.get("silent_on", []):
                self.logline("silent to %s" % cmd)
                return None
            suffix = faults.get("silent_on_suffix", {}).get(cmd)
            if suffix is not None and args and str(args[0]).endswith(suffix):
                self.logline("silent to %s %s" % (cmd, args[0]))
                return None
            late = matching_fault(faults, "run_late", cmd, args)
            if late:
                self.logline("runs late: %s" % cmd)
                self.ioloop.call_later(late["seconds"], self._run_late, cmd, args, kwargs)
                return None
            delayed = matching_fault(faults, "delay_reply", cmd, args)
            away_after = matching_fault(faults, "away_after", cmd, args)
            closes = matching_fault(faults, "close_after", cmd, args)
            unanswered = [key for key in ("close_unanswered_after", "reset_unanswered_after")
                          if matching_fault(faults, key, cmd, args)]
            if unanswered:
                self._held_replies = []
                try:
                    result = super().process_command(cmd, *args, **kwargs)
                finally:
                    self._held_replies = None
                if not self._closed:
                    resets = unanswered[0] == "reset_unanswered_after"
                    self.logline("ran %s, %s the control connection unanswered"
                                 % (cmd, "resets" if resets else "closes"))
                    if resets:
                        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                               struct.pack("ii", 1, 0))
                    self.close()
                return result
            if closes and not options.tls_folder and not self._closed:
                # The reply is held until the close, which sends it with the connection's end.
                self.socket.setsockopt(socket.IPPROTO_TCP, socket.TCP_CORK, 1)
            if delayed:
                self._held_replies = []
                try:
                    result = super().process_command(cmd, *args, **kwargs)
                finally:
                    held, self._held_replies = self._held_replies, None
                self.logline("ran %s, reply held %s s" % (cmd, delayed["seconds"]))
                self.ioloop.call_later(delayed["seconds"], self._send_held, held)
            else:
                result = super().process_command(cmd, *args, **kwargs)
            if away_after:
                _away_until[0] = time.monotonic() + away_after["seconds"]
                self.logline("ran %s, away for %s s" % (cmd, away_after["seconds"]))
            if closes and not self._closed:
                self.logline("ran %s, closes the control connection" % cmd)
                self.close_when_done()
            return result

        _held_replies = None

        def handle(self):
            faults = current_faults(options)
            greeting = faults.get("greet_with")
            refusal = faults.get("refuse_connections_after_close")
            if not greeting and _closed_once[0] and isinstance(refusal, str):
                greeting = refusal
            if not greeting:
                return super().handle()
            self.respond(greeting)
            self.close_when_done()
            return None

        def ftp_QUIT(self, line):
            # The reply is held back until the connection ends, so that the end travels with
            # it: a client that reads the 221 finds the connection closed behind it every time.
            if not options.tls_folder:
                self.socket.setsockopt(socket.IPPROTO_TCP, socket.TCP_CORK, 1)
            return super().ftp_QUIT(line)

        def push(self, data):
            if self._held_replies is not None:
                self._held_replies.append(data)
                return None
            return super().push(data)

        def _send_held(self, held):
            if not self._closed:
                for data in held:
                    super().push(data)

        def _run_late(self, cmd, args, kwargs):
            if not self._closed:
                self.logline("ran late: %s" % cmd)
                super().process_command(cmd, *args, **kwargs)

        def _run_if_open(self, cmd, args, kwargs):
            if not self._closed:
                self.process_command(cmd, *args, **kwargs)

        def ftp_LIST(self, path):
            if current_faults(options).get("endless_listing"):
                self.push_dtp_data(EndlessListing(), isproducer=True, cmd="LIST")
                return path
            if not options.break_listing_after:
                return super().ftp_LIST(path)
            listing = sorted(self.run_as_current_user(self.fs.listdir, path))
            lines = list(self.fs.format_list(path, listing))[:options.break_listing_after]
            self.push_dtp_data(b"".join(lines), cmd="LIST")
            return path

        def ftp_DELE(self, path):
            suffix = current_faults(options).get("refuse_dele_suffix")
            if suffix and path.endswith(suffix):
                self.respond("550 Permission denied.")
                return None
            return super().ftp_DELE(path)

        def ftp_SIZE(self, path):
            refusal = current_faults(options).get("refuse_size")
            if refusal:
                self.respond(refusal if isinstance(refusal, str)
                             else "502 Command not implemented.")
                return None
            return super().ftp_SIZE(path)

        def ftp_MLST(self, path):
            if current_faults(options).get("refuse_mlst"):
                self.respond("500 Command not understood.")
                return None
            return super().ftp_MLST(path)

        def ftp_RNTO(self, path):
            faults = current_faults(options)
            refuses_over = options.no_rename_over or faults.get("no_rename_over")
            code = 553 if refuses_over and os.path.exists(path) else 0
            part_code = faults.get("rename_part_code", 0)
            if part_code and (self._rnfr or "").endswith(".part"):
                code = part_code
            if code:
                self._rnfr = None
                self.respond("%d Destination file exists." % code)
                return None
            return super().ftp_RNTO(path)

        def ftp_STOR(self, file, mode="w"):
            if options.refuse_store:
                self.respond("452 Insufficient storage space.")
                return None
            faults = current_faults(options)
            suffix = faults.get("refuse_store_suffix")
            if suffix and file.endswith(suffix):
                self.respond(faults.get("refuse_store_reply", "452 Insufficient storage space."))
                return None
            result = super().ftp_STOR(file, mode)
            suffix = faults.get("close_control_on_opening")
            if suffix is not None and file.endswith(suffix) and not self._closed:
                self.logline("closes the control connection after opening %s" % file)
                self.close_when_done()
                self._refuse_after_close(faults)
            return result

        def _refuse_after_close(self, faults):
            refusal = faults.get("refuse_connections_after_close")
            if isinstance(refusal, str):
                self.logline("answers new connections: %s" % refusal)
                _closed_once[0] = True
            elif refusal:
                self.logline("takes no new connection")
                self.server.close()

    return TestFTPHandler


class _FullDiskFile:
    """A file being written on a disk that holds `room[0]` more bytes: what fits is written, then
    the write fails with ENOSPC and the partial file stays, as on a real full disk."""

    def __init__(self, file, room):
        self._file = file
        self._room = room

    def write(self, data):
        if len(data) > self._room[0]:
            fitting = self._room[0]
            self._file.write(data[:fitting])
            self._room[0] = 0
            raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))
        self._room[0] -= len(data)
        return self._file.write(data)

    def __getattr__(self, name):
        return getattr(self._file, name)


class _ShortFile:
    """A file being written that keeps only its first `keep` bytes and drops the rest unseen, as
    a faulty server would."""

    def __init__(self, file, keep):
        self._file = file
        self._room = keep

    def write(self, data):
        kept = data[:max(self._room, 0)]
        self._room -= len(kept)
        self._file.write(kept)
        return len(data)

    def __getattr__(self, name):
        return getattr(self._file, name)


def filesystem_class(options):
    from pyftpdlib.filesystems import AbstractedFS
    room = [options.disk_bytes]

    class FaultyFS(AbstractedFS):
        def open(self, filename, mode):
            file = super().open(filename, mode)
            if "w" in mode or "a" in mode:
                if options.disk_bytes:
                    file = _FullDiskFile(file, room)
                keep = current_faults(options).get("keep_bytes")
                if keep is not None:
                    file = _ShortFile(file, keep)
            return file

    return FaultyFS


def main():
    options = parse_arguments()
    logging.basicConfig(filename=options.log, level=logging.DEBUG,
                        format="%(asctime)s %(message)s")
    authorizer = DummyAuthorizer()
    permissions = "elr" if options.read_only else "elradfmwMT"
    authorizer.add_user(options.user, options.password, options.home, perm=permissions)
    if options.tls_folder:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
        paths = make_certificates(options.tls_folder)
        handler = control_handler_class(TLS_FTPHandler, options)
        handler.certfile = paths["server.pem"]
        handler.keyfile = paths["server.key"]
        handler.ssl_context = tls_context(paths)
        handler.tls_control_required = True
        handler.tls_data_required = True
        handler.dtp_handler = data_handler_class(TLS_DTPHandler, options)
    else:
        handler = control_handler_class(FTPHandler, options)
        base = ThrottledDTPHandler if options.upload_rate else DTPHandler
        handler.dtp_handler = data_handler_class(base, options)
    if options.receive_buffer:
        handler.passive_dtp = passive_dtp_class(options.receive_buffer)
    handler.authorizer = authorizer
    if options.disk_bytes or options.faults:
        handler.abstracted_fs = filesystem_class(options)
    server = bind_server(handler, options.port_below)
    print("PORT", server.socket.getsockname()[1], flush=True)
    server.serve_forever()


def passive_dtp_class(receive_buffer):
    """A passive data listener whose connections keep a receive buffer of that size, fixed: the
    client's bytes in flight no longer depend on how the system grows its buffers. Below 64 KB
    the connections also announce small segments, which keeps the client's own send buffer to
    a few hundred kilobytes."""

    class FixedBufferPassiveDTP(PassiveDTP):
        def listen(self, num):
            if receive_buffer < 65536:
                self.socket.setsockopt(socket.IPPROTO_TCP, socket.TCP_MAXSEG, 1400)
            self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
            return super().listen(num)

    return FixedBufferPassiveDTP


def bind_server(handler, port_below):
    """The server on a free port of 127.0.0.1; under `port_below` when it is set (a record field
    that holds a signed 16-bit port takes nothing above 32767)."""
    if not port_below:
        return FTPServer(("127.0.0.1", 0), handler)
    import random
    candidates = list(range(20000, port_below))
    random.shuffle(candidates)
    for port in candidates[:200]:
        try:
            return FTPServer(("127.0.0.1", port), handler)
        except OSError:
            continue
    raise SystemExit("no free port under %d" % port_below)


if __name__ == "__main__":
    sys.exit(main())
