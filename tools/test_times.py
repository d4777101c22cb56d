#!/usr/bin/env python3
"""Lists the slowest tests of a CTest run from its JUnit file (ctest --output-junit FILE), with the
run's total, so that the tests worth speeding up are in view after every ./test.

Usage: python3 tools/test_times.py JUNIT_FILE [--top N]
"""
import argparse
import sys
import xml.etree.ElementTree as ET


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("junit", metavar="JUNIT_FILE", help="the file ctest --output-junit wrote")
    parser.add_argument("--top", type=int, default=10, metavar="N", help="how many to list (default %(default)s)")
    args = parser.parse_args(argv)
    try:
        root = ET.parse(args.junit).getroot()
    except (OSError, ET.ParseError) as e:
        sys.exit("test_times.py: %s: %s" % (args.junit, e))
    cases = []
    for case in root.iter("testcase"):
        try:
            seconds = float(case.get("time", "0"))
        except ValueError:
            continue
        status = case.get("status", "")
        if case.find("failure") is not None:
            status = "failed"
        elif case.find("skipped") is not None:
            status = "skipped"
        cases.append((seconds, case.get("name", "?"), status))
    cases.sort(key=lambda c: -c[0])
    total = sum(c[0] for c in cases)
    print("The %d slowest of %d tests (%.0f s of test time in all):" % (min(args.top, len(cases)), len(cases), total))
    for seconds, name, status in cases[:args.top]:
        print("  %8.2f s  %s%s" % (seconds, name, "  (%s)" % status if status in ("failed", "skipped") else ""))


if __name__ == "__main__":
    main()
