"""A Wine prefix and session of a test's own, for programs that must not meet other tests' programs
or change what they see (the user's folders and registry, the locale values Wine rewrites in the
registry when a program starts under another LANG).

The prefix shares the build prefix's Windows installation through symbolic links; the user
folders, the registry and the scheduled-task folder are copies of its own, and the user folders
that Wine links to the home folder become plain folders.

    with private_prefix() as prefix:
        rc, out = run_in(prefix, exe, args, env={...})
"""
import contextlib
import os
import shutil
import subprocess
import tempfile

from suite_wine import PREFIX, WINE_RUN, tests_bin

QUIET = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def link_farm(source, target, private):
    """`target` as a folder of links to the entries of `source`, except the names in `private`,
    which `private[name](source_entry, target_entry)` makes."""
    os.makedirs(target)
    for name in os.listdir(source):
        src, dst = os.path.join(source, name), os.path.join(target, name)
        if name in private:
            private[name](src, dst)
        else:
            os.symlink(src, dst)


def copy_users(source, target):
    # Links to folders outside the prefix (Documents -> the home folder) become empty folders.
    # "Temp" starts empty: other tests make and remove their scratch files there meanwhile.
    for root, dirs, files in os.walk(source):
        rel = os.path.relpath(root, source)
        os.makedirs(os.path.join(target, rel), exist_ok=True)
        for name in dirs + files:
            src = os.path.join(root, name)
            dst = os.path.join(target, rel, name)
            if os.path.islink(src) or (name in dirs and name == "Temp"):
                if name in dirs:
                    os.makedirs(dst)
                    dirs.remove(name)
            elif name in files:
                shutil.copy2(src, dst)


def make_prefix(prefix):
    names = ["system.reg", "user.reg", "userdef.reg", ".update-timestamp"]
    names += [n for n in os.listdir(PREFIX) if n.startswith(".suite-")]
    for name in names:
        shutil.copy2(os.path.join(PREFIX, name), os.path.join(prefix, name))
    shared = os.path.join(PREFIX, "drive_c")
    drive_c = os.path.join(prefix, "drive_c")
    system32 = lambda src, dst: link_farm(src, dst, {"Tasks": lambda s, d: os.makedirs(d)})
    windows = lambda src, dst: link_farm(src, dst, {"system32": system32})
    link_farm(shared, drive_c, {"users": copy_users, "windows": windows})
    if not os.path.exists(os.path.join(drive_c, "windows", "system32", "Tasks")):
        os.makedirs(os.path.join(drive_c, "windows", "system32", "Tasks"))
    dosdevices = os.path.join(prefix, "dosdevices")
    os.makedirs(dosdevices)
    os.symlink(drive_c, os.path.join(dosdevices, "c:"))
    os.symlink("/", os.path.join(dosdevices, "z:"))



def start_desktop(prefix, env):
    """Starts the session's desktop before the test's programs make windows: a program that
    starts it on a loaded machine may find no display driver (see scripts/wine-desktop)."""
    if not env.get("DISPLAY"):
        return
    desktop = subprocess.run([os.path.join(os.path.dirname(WINE_RUN), "wine-desktop"), prefix,
                              tests_bin("desktop_keeper.exe")], env=env, timeout=900,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    if desktop.returncode != 0:
        raise RuntimeError("the private Wine session's desktop did not start")


@contextlib.contextmanager
def private_prefix(prepare=None):
    """Yields the folder of a new prefix whose session runs until the block ends; `prepare(prefix)`
    may add files before the session starts."""
    # Create the build prefix first when no test has done so yet.
    subprocess.run([os.path.join(os.path.dirname(WINE_RUN), "wine-prefix"), PREFIX], timeout=600, **QUIET)
    work = tempfile.mkdtemp(prefix="suite-prefix-")
    prefix = os.path.join(work, "prefix")
    os.makedirs(prefix)
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    try:
        make_prefix(prefix)
        if prepare:
            prepare(prefix)
        # The session starts detached before any output is captured (see scripts/wine-prefix); it
        # ends by itself 30 s after its last program, should the test be killed.
        subprocess.run(["wineserver", "-p30"], env=env, timeout=60, **QUIET)
        subprocess.run([WINE_RUN, "--prefix", prefix, "cmd", "/c", "exit"], env=env, timeout=120, **QUIET)
        try:
            start_desktop(prefix, env)
            yield prefix
        finally:
            subprocess.run(["wineserver", "-k"], env=env, timeout=60, **QUIET)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run_in(prefix, exe, *args, env=None, timeout=280):
    """Runs a Windows program in `prefix`; returns (exit code, its output as text)."""
    full_env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    if env:
        full_env.update(env)
    proc = subprocess.run([WINE_RUN, "--prefix", prefix, exe, *args], env=full_env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
    return proc.returncode, proc.stdout.decode("utf-8", "replace")
