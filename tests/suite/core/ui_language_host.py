"""Without an option or a configuration entry, the language is the user's interface language,
which Wine takes from LANG when the program starts: run the start-up probe under two LANGs.
Each runs in a prefix of its own: a program started under another LANG rewrites the locale values
in the prefix's registry, which would change the date formats other tests' programs read."""
import os
import sys

from private_prefix import private_prefix, run_in
from suite_wine import tests_bin, temp_dir, win_path, BINARY_DIR

CASES = [
    # LANG, LangCode, LangId, catalog language, translation of "Task not found"
    ("de_AT.UTF-8", "de-AT", "0C07", "de-AT", "Aufgabe nicht gefunden"),
    ("de_DE.UTF-8", "de-DE", "0407", "de-DE", "Aufgabe nicht gefunden"),
    ("en_US.UTF-8", "en-US", "0409", "en-US", "Task not found"),
]


def main():
    failures = 0
    for lang, code, lang_id, catalog, translated in CASES:
        with temp_dir() as d:
            out = os.path.join(d, "probe.txt")
            env = {"SUITE_LANG": lang, "PROBE_OUT": win_path(out),
                   "PROBE_LOCALE": win_path(os.path.join(BINARY_DIR, "bin", "locale"))}
            # Run from the temporary folder so that no Corvex.cfg is found by accident.
            with private_prefix() as prefix:
                rc, output = run_in(prefix, tests_bin("startup_probe.exe"), env=env)
            if rc != 0 or not os.path.exists(out):
                print(f"{lang}: probe failed with {rc}: {output}")
                failures += 1
                continue
            lines = open(out, "rb").read().decode("utf-16-le").split("\n")
            got = (lines[2], lines[3], lines[4], lines[5])
            if got != (code, lang_id, catalog, translated):
                print(f"{lang}: expected {(code, lang_id, catalog, translated)}, got {got}")
                failures += 1
    print("ok" if failures == 0 else f"{failures} case(s) failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
