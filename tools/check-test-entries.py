#!/usr/bin/env python3
"""Checks the build's ctest entries, as ctest lists them (--show-only=json-v1 on stdin):
every entry sets its own time limit (the only source of the limits); every entry that
runs a test program under Wine, directly or through a script of its own, fails when the
program runs no test; and every entry that runs a selection of its tests (the entries that
give them an environment of their own) fails when one of them skips itself."""
import json
import sys

WINE_RUN = "/tools/wine-run.sh"
PROGRAM_SUFFIX = ".exe"
SELECTION = "--gtest_filter="
RAN_NO_TEST = r"\[==========\] Running 0 tests"
SKIPPED = r"\[  SKIPPED \]"


def problems(entries):
    for entry in entries:
        name = entry["name"]
        properties = {p["name"]: p["value"] for p in entry.get("properties", [])}
        if not properties.get("TIMEOUT"):
            yield f"{name}: no TIMEOUT of its own"
        command = entry.get("command") or []
        failing = properties.get("FAIL_REGULAR_EXPRESSION", [])
        runs_program = bool(command) and (
            command[0].endswith(WINE_RUN) or any(a.endswith(PROGRAM_SUFFIX) for a in command))
        if runs_program and RAN_NO_TEST not in failing:
            yield f"{name}: passes when its program runs no test (no zeb2_gtest_entries)"
        selects = any(a.startswith(SELECTION) for a in command)
        if runs_program and selects and SKIPPED not in failing:
            yield f"{name}: passes when a test it selects skips itself (no EVERY_TEST_RUNS)"


def main():
    entries = json.load(sys.stdin)["tests"]
    found = list(problems(entries))
    for problem in found:
        print(f"check-test-entries: {problem}", file=sys.stderr)
    if not entries:
        print("check-test-entries: no entries", file=sys.stderr)
        return 1
    print(f"check-test-entries: {len(entries)} entries, {len(found)} problems")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
