"""An X server of our own for tools that open game windows (contact sheets, window benchmarks).

As a program it runs one command under a display of its own:
    python3 tools/xvfb.py [--screen WxHxD] -- COMMAND [ARG ...]
"""
import argparse
import contextlib
import os
import shutil
import subprocess
import sys


@contextlib.contextmanager
def display(screen="1080x1920x24"):
    """Starts Xvfb on a free display (it writes the number it took to a pipe) and yields the display
    name (":N"), or None when Xvfb is missing or did not start; stops the server on leaving."""
    if not shutil.which("Xvfb"):
        yield None
        return
    read, write = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", screen, "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    try:
        yield ":" + number if number else None
    finally:
        proc.terminate()
        proc.wait()


def main(argv=None):
    parser = argparse.ArgumentParser(prog="xvfb.py", description="Runs COMMAND under an Xvfb display of its own (DISPLAY set "
                                     "for it) and stops the server afterwards; exits with the command's status.")
    parser.add_argument("--screen", default="1080x1920x24", metavar="WxHxD", help="the screen (default %(default)s)")
    parser.add_argument("command", nargs=argparse.REMAINDER, metavar="COMMAND", help="the command and its arguments, after --")
    args = parser.parse_args(argv)
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no COMMAND given")
    with display(args.screen) as name:
        if not name:
            sys.exit("xvfb.py: Xvfb is missing or did not start")
        return subprocess.run(command, env=dict(os.environ, DISPLAY=name)).returncode


if __name__ == "__main__":
    sys.exit(main())
