"""An X server of our own for tools that open game windows (contact sheets, window benchmarks)."""
import contextlib
import os
import shutil
import subprocess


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
