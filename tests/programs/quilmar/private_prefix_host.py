"""Quilmar's unattended backup in a Wine prefix of its own, found the way a user's installation
is found: the configuration folder from HKCU "Software\\Corvane6" IniPath, the task folder from
[Config] JobDir of "Corvex.ini" there, Quilmar's settings beside it, "Corvex.exe" from HKLM
"Software\\Corvane6" Program. The backup copies are then read with Python's zipfile.

The prefix shares the build prefix's drive C: and starts from its registry files, so that no
set-up step runs again; its own registry takes the values of this test."""
import codecs
import os
import subprocess
import sys
import zipfile

from suite_wine import PREFIX, SOURCE_DIR, WINE_RUN, programs_bin, temp_dir, tests_bin, win_path

QUIET = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_prefix(prefix):
    # The build prefix is made by the first program a test runs; this test may be the first.
    subprocess.run([os.path.join(SOURCE_DIR, "scripts", "wine-prefix"), PREFIX], timeout=600, **QUIET)
    names = ["system.reg", "user.reg", "userdef.reg", ".update-timestamp"]
    names += [n for n in os.listdir(PREFIX) if n.startswith(".suite-")]
    for name in names:
        with open(os.path.join(PREFIX, name), "rb") as src, open(os.path.join(prefix, name), "wb") as dst:
            dst.write(src.read())
    dosdevices = os.path.join(prefix, "dosdevices")
    os.makedirs(dosdevices)
    os.symlink(os.path.join(PREFIX, "drive_c"), os.path.join(dosdevices, "c:"))
    os.symlink("/", os.path.join(dosdevices, "z:"))


def write_utf16_ini(path, text):
    with open(path, "wb") as f:
        f.write(codecs.BOM_UTF16_LE + text.replace("\n", "\r\n").encode("utf-16-le"))


def journal_starts(path):
    """The stand-in's records: a list of dicts of name -> list of value lists."""
    starts = []
    if not os.path.exists(path):
        return starts
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = [decode(part) for part in line.rstrip("\n").split("\t")]
            if fields[0] == "start":
                starts.append({})
            elif starts:
                starts[-1].setdefault(fields[0], []).append(fields[1:])
    return starts


def decode(field):
    out = bytearray()
    i = 0
    raw = field.encode("utf-8")
    while i < len(raw):
        if raw[i:i + 1] == b"%" and i + 2 < len(raw):
            out += bytes.fromhex(raw[i + 1:i + 3].decode())
            i += 3
        else:
            out += raw[i:i + 1]
            i += 1
    return out.decode("utf-8")


def check(condition, message, failures):
    if not condition:
        failures.append(message)


def main():
    failures = []
    with temp_dir() as work:
        prefix = os.path.join(work, "prefix")
        os.makedirs(prefix)
        make_prefix(prefix)
        settings = os.path.join(work, "Corvex Settings")
        tasks = os.path.join(work, "Tasks")
        backup = os.path.join(work, "Backup")
        mailclient = os.path.join(work, "Thunderbird")
        profile = os.path.join(mailclient, "Profiles", "p1.default-release")
        for d in (settings, tasks, os.path.join(profile, "mail", "Local Folders")):
            os.makedirs(d)
        with open(os.path.join(mailclient, "profiles.ini"), "w", newline="") as f:
            f.write("[Profile0]\r\nName=default-release\r\nIsRelative=1\r\nPath=Profiles/p1.default-release\r\nDefault=1\r\n")
        prefs = b'user_pref("mail.root.none", "x");\n' * 50
        with open(os.path.join(profile, "prefs.js"), "wb") as f:
            f.write(prefs)
        with open(os.path.join(profile, "mail", "Local Folders", "Inbox"), "wb") as f:
            f.write(b"From - x\r\n\r\nhello\r\n")
        write_utf16_ini(os.path.join(settings, "Corvex.ini"),
                        "[Config]\nJobDir=%s\nProtDir=%s\n" % (win_path(tasks), win_path(os.path.join(work, "Logs"))))
        write_utf16_ini(os.path.join(settings, "quilmar.ini"), "[Config]\nBackupDirectory=%s\n" % win_path(backup))
        journal = os.path.join(work, "journal.txt")
        power = os.path.join(work, "power.txt")

        env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all",
                   SUITE_QM_MAILCLIENT_DIR=win_path(mailclient), CORVEX_JOURNAL=win_path(journal),
                   SUITE_MSG_JOURNAL=win_path(os.path.join(work, "messages.txt")), SUITE_POWER_JOURNAL=win_path(power))
        subprocess.run(["wineserver", "-p"], env=env, timeout=60, **QUIET)
        subprocess.run([WINE_RUN, "--prefix", prefix, "cmd", "/c", "exit"], env=env, timeout=120, **QUIET)
        try:
            for key, name, value in (("HKCU\\Software\\Corvane6", "IniPath", win_path(settings) + "\\"),
                                     ("HKLM\\Software\\Corvane6", "Program", win_path(tests_bin("corvex/Corvex.exe")))):
                subprocess.run([WINE_RUN, "--prefix", prefix, "reg", "add", key, "/v", name, "/t", "REG_SZ", "/d", value,
                                "/f"], env=env, timeout=120, **QUIET)
            proc = subprocess.run([WINE_RUN, "--prefix", prefix, programs_bin("quilmar.exe"), "/force", "/end:poweroff"],
                                  env=env, timeout=240, **QUIET)
        finally:
            subprocess.run(["wineserver", "-k"], env=env, timeout=60, **QUIET)

        check(proc.returncode == 0, "quilmar.exe ended with %d" % proc.returncode, failures)
        starts = journal_starts(journal)
        check(len(starts) == 1, "the backup program was started %d times" % len(starts), failures)
        task = win_path(os.path.join(tasks, "qm-default-release.buj"))
        if starts:
            s = starts[0]
            check(s.get("task") == [[task]], "task file %s, expected %s" % (s.get("task"), task), failures)
            expected = (win_path(tests_bin("corvex/Corvex.exe")) + " " + task +
                        " /startapp:quilmar /prompt:delay /wait:5 /status:normal /hide /force")
            check(s.get("cmdline") == [[expected]], "command line %s" % s.get("cmdline"), failures)
            check(s.get("result") == [["0"]], "result %s" % s.get("result"), failures)
            entries = {(e[0], e[1]): e[2] for e in s.get("ini", [])}
            check(entries.get(("Global", "Destination")) == win_path(backup), "destination %s" % entries, failures)
        check(os.path.exists(os.path.join(tasks, "qm-default-release.buj")), "no task file in JobDir", failures)
        check(os.path.exists(os.path.join(backup, "bu-profiles.ini")), "no profile map", failures)
        drive_folder = os.path.join(backup, "DrvZ", *profile.strip("/").split("/"))
        zipped = os.path.join(drive_folder, "prefs.js.zip")
        if os.path.exists(zipped):
            with zipfile.ZipFile(zipped) as z:
                check(z.testzip() is None, "damaged zip", failures)
                check(z.namelist() == ["prefs.js"], "entries %s" % z.namelist(), failures)
                check(z.read("prefs.js") == prefs, "prefs.js differs in the zip", failures)
        else:
            failures.append("missing %s" % zipped)
        with open(power) as f:
            actions = f.read().split("\n")
        check("InitiateSystemShutdownEx restart=0 reason=0x80000000" in actions, "power actions %s" % actions, failures)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
