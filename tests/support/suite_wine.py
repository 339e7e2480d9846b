"""Runs the suite's Windows programs from host tests (Python), under the build's Wine prefix.

A host test checks what a program or test program wrote with tools that are not ours:
    from suite_wine import run_exe, tests_bin, temp_dir
    with temp_dir() as d:
        rc, out = run_exe(tests_bin("fileengine_gzip_export.exe"), d)
"""
import contextlib
import os
import shutil
import subprocess
import tempfile

SOURCE_DIR = os.environ.get("SUITE_SOURCE_DIR", os.path.dirname(os.path.dirname(os.path.dirname(__file__))))
BINARY_DIR = os.environ.get("SUITE_BINARY_DIR", os.path.join(SOURCE_DIR, "build", "test"))
WINE_RUN = os.path.join(SOURCE_DIR, "scripts", "wine-run")
PREFIX = os.path.join(BINARY_DIR, "wineprefix")


def tests_bin(name):
    return os.path.join(BINARY_DIR, "tests", name)


def programs_bin(name):
    return os.path.join(BINARY_DIR, "bin", name)


def win_path(unix_path):
    """The Windows form of a path of this machine (Wine maps / to Z:)."""
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


def run_exe(exe, *args, env=None, timeout=240):
    """Runs a Windows program under Wine; returns (exit code, its standard output as text)."""
    full_env = dict(os.environ)
    if env:
        full_env.update(env)
    proc = subprocess.run([WINE_RUN, "--prefix", PREFIX, exe, *args], stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=full_env, timeout=timeout)
    return proc.returncode, proc.stdout.decode("utf-8", "replace")


@contextlib.contextmanager
def temp_dir():
    path = tempfile.mkdtemp(prefix="suite-host-")
    try:
        yield path
    finally:
        shutil.rmtree(path, ignore_errors=True)
