#!/usr/bin/env python3
"""Times commands side by side: in every round each command runs once, in an
order that alternates from round to round, each after the same preparation.
On a shared, noisy machine the ratio of two commands within one round is far
steadier than either time, so the report gives medians of the times and of the
per-round ratios to the first command.

    paired.py [--runs N] [--prepare 'shell command'] NAME=COMMAND ...

COMMAND is split into words by the shell's rules and run without a shell; its
output goes to /dev/null. Every run must exit with status 0, or the benchmark
stops: a run that ended early must not count as fast.
"""
import argparse
import os
import shlex
import statistics
import subprocess
import sys
import time


def run_once(words):
    """Wall, CPU (user + system) and user seconds of one run of words."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(words, stdout=null, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
        error = process.stderr.read().decode(errors="replace")
        process.stderr.close()
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"{' '.join(words)}: exit status {code}\n{error}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_utime


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--prepare", default="")
    parser.add_argument("commands", nargs="+", metavar="NAME=COMMAND")
    options = parser.parse_args()
    commands = []
    for text in options.commands:
        name, _, command = text.partition("=")
        commands.append((name, shlex.split(command)))

    walls = {name: [] for name, _ in commands}
    cpus = {name: [] for name, _ in commands}
    users = {name: [] for name, _ in commands}
    for round_number in range(options.runs):
        order = commands if round_number % 2 == 0 else list(reversed(commands))
        for name, words in order:
            if options.prepare:
                subprocess.run(options.prepare, shell=True, check=True)
            wall, cpu, user = run_once(words)
            walls[name].append(wall)
            cpus[name].append(cpu)
            users[name].append(user)

    base = commands[0][0]
    print(f"{options.runs} rounds; medians; ratios are medians of the per-round ratios to {base}")
    print(f"{'command':<24} {'wall ms':>9} {'CPU ms':>9} {'user ms':>9} {'wall ratio':>11} "
          f"{'CPU ratio':>10}")
    for name, _ in commands:
        wall_ratio = statistics.median(w / b for w, b in zip(walls[name], walls[base]))
        cpu_ratio = statistics.median(
            c / b for c, b in zip(cpus[name], cpus[base]) if b > 0)
        print(f"{name:<24} {statistics.median(walls[name]) * 1000:9.1f} "
              f"{statistics.median(cpus[name]) * 1000:9.1f} "
              f"{statistics.median(users[name]) * 1000:9.1f} {wall_ratio:11.2f} {cpu_ratio:10.2f}")


if __name__ == "__main__":
    main()
