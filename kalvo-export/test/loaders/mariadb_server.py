"""A throwaway MariaDB server for the loader checks: a data folder and a
Unix socket in a temporary folder, no TCP, run as an unprivileged user when
this runs as root, stopped and removed by stop() whatever happened."""

import os
import shutil
import subprocess
import tempfile
import time

import loader_support


def program(name):
    for d in (None, "/usr/sbin", "/usr/bin"):
        found = shutil.which(name, path=d)
        if found:
            return found
    return None


def available():
    return all(program(p) for p in ("mariadb-install-db", "mariadbd", "mariadb"))


class Server:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="kalvo-mariadb-")
        self.data = os.path.join(self.dir, "data")
        self.socket = os.path.join(self.dir, "socket")
        self.process = None
        self.user = loader_support.server_user(self.dir, ("mysql", "nobody"))

    def as_user(self):
        if not self.user:
            return {}
        return dict(user=self.user.pw_uid, group=self.user.pw_gid, extra_groups=[])

    def start(self):
        p = subprocess.run([program("mariadb-install-db"), "--no-defaults", "--datadir=" + self.data,
                            "--auth-root-authentication-method=normal", "--skip-test-db",
                            "--skip-name-resolve"], cwd=self.dir, capture_output=True,
                           timeout=120, **self.as_user())
        if p.returncode != 0:
            raise RuntimeError("mariadb-install-db failed (%d): %s" %
                               (p.returncode, (p.stdout + p.stderr).decode(errors="replace")))
        self.process = subprocess.Popen(
            [program("mariadbd"), "--no-defaults", "--datadir=" + self.data,
             "--socket=" + self.socket, "--skip-networking", "--log-error=" +
             os.path.join(self.dir, "log"), "--pid-file=" + os.path.join(self.dir, "pid"),
             "--innodb-flush-log-at-trx-commit=0", "--skip-log-bin"],
            cwd=self.dir, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, **self.as_user())
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("mariadbd exited with %d" % self.process.returncode)
            if os.path.exists(self.socket) and self.client(["-e", "SELECT 1"]).returncode == 0:
                if self.client(["-e", "CREATE DATABASE kalvo"]).returncode != 0:
                    raise RuntimeError("CREATE DATABASE failed")
                return
            time.sleep(0.1)
        raise RuntimeError("mariadbd did not answer within 60 s")

    def client(self, args, stdin=b"", database=None):
        argv = [program("mariadb"), "--no-defaults", "--socket=" + self.socket, "--user=root",
                "--default-character-set=utf8mb4", "--batch", "--raw", "--skip-column-names"]
        argv += [database] if database else []
        return subprocess.run(argv + args, input=stdin, capture_output=True, timeout=240)

    def sql(self, fail, where, statement, stdin=b""):
        """Runs statement (or the SQL on stdin) in the database kalvo;
        returns the output's lines, or None after an error."""
        p = self.client(["-e", statement] if statement else [], stdin, "kalvo")
        if p.returncode != 0 or p.stderr:
            fail.add(where, "mariadb: status %d: %s" %
                     (p.returncode, p.stderr.decode(errors="replace")[:600]))
            return None
        # Only LF ends a line: the values hold U+0085 and U+2028 too.
        return p.stdout.decode("utf-8").split("\n")[:-1]

    def log(self):
        return loader_support.log_tail(os.path.join(self.dir, "log"))

    def stop(self):
        try:
            if self.process and self.process.poll() is None:
                self.process.terminate()
                try:
                    self.process.wait(60)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait(10)
        finally:
            shutil.rmtree(self.dir, ignore_errors=True)
