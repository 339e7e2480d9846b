"""Runs jobs through fileengine_format_tool.exe under Wine: one Wine start for a whole table."""
import os

from suite_wine import run_exe, tests_bin, win_path

TOOL = tests_bin("fileengine_format_tool.exe")


def run_jobs(kind, folder, lines, timeout=180):
    """Returns the tool's answer for each line, in order; fails when a job ran too long."""
    job_file = os.path.join(folder, kind + "-jobs.txt")
    with open(job_file, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    rc, out = run_exe(TOOL, kind, win_path(job_file), timeout=timeout)
    if rc != 0:
        raise AssertionError("format tool failed (%d): %s" % (rc, out))
    answers = {}
    for line in out.splitlines():
        if line.startswith("R "):
            number, _, rest = line[2:].partition(" ")
            answers[int(number)] = rest.strip()
    missing = [n for n in range(1, len(lines) + 1) if n not in answers]
    if missing:
        raise AssertionError("no answer for jobs %s: %s" % (missing[:5], out[-2000:]))
    return [answers[n] for n in range(1, len(lines) + 1)]


def write(folder, name, data):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def read(path):
    with open(path, "rb") as f:
        return f.read()
