"""What the loader checks share: the users and logs of the throwaway
servers, and what a missing tool makes of a check."""

import os
import pwd

SKIP = 77


def log_tail(path):
    """The end of a server's log, for a message."""
    try:
        with open(path, errors="replace") as f:
            return f.read()[-3000:]
    except OSError:
        return ""


def server_user(folder, names):
    """When this runs as root: the first of the users named that exists, the
    owner of folder from now on, for a server that refuses to run as root.
    Otherwise None."""
    if os.geteuid() != 0:
        return None
    for name in names:
        try:
            user = pwd.getpwnam(name)
        except KeyError:
            continue
        os.chown(folder, user.pw_uid, user.pw_gid)
        return user
    raise RuntimeError("running as root, and none of %s exists" % ", ".join(names))


def missing_status(check, missing):
    """None when no tool is missing; else the exit status, after a line: a
    skip, or a failure with KALVO_REQUIRE_LOADERS=1."""
    if not missing:
        return None
    message = "%s: not found: %s" % (check, ", ".join(missing))
    if os.environ.get("KALVO_REQUIRE_LOADERS") == "1":
        print("FAIL " + message + " (KALVO_REQUIRE_LOADERS=1)")
        return 1
    print("SKIP " + message)
    return SKIP
