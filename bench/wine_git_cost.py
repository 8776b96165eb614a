#!/usr/bin/env python3
"""Measures the Windows build under Wine against the git calls it makes, and
prints the ratio:

  verstamp.exe on 50 repositories   vs  the command interpreter running the
                                        same 50 describe calls in a loop

Both run in one Wine process tree with a warm server, and git is the test
suite's stand-in git.exe, so the ratio shows what verstamp adds to the calls
on Windows: walking, starting children, writing and stamping the headers.

Usage: bench/wine_git_cost.py (after ./test.sh or a build of the windows
preset)
"""

import os
import shutil
import statistics
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.join(HERE, "..", "build", "windows")
VERSTAMP = os.path.join(BUILD, "verstamp.exe")
STAND_IN = os.path.join(BUILD, "tools", "stand_in_git.exe")
WINE = os.path.join(HERE, "..", "tests", "wine", "run.sh")
REPOSITORIES = 50
RUNS = 5


def drive(path):
    return "Z:" + path.replace("/", "\\")


def median_seconds(command, env):
    subprocess.run(command, env=env, stdout=subprocess.DEVNULL, check=True)  # warm up
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        subprocess.run(command, env=env, stdout=subprocess.DEVNULL, check=True)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    work = tempfile.mkdtemp(prefix="verstamp-bench-")
    env = {**os.environ, "WINEPREFIX": os.path.join(work, "prefix")}
    try:
        subprocess.run([WINE, "--start"], env=env, check=True)
        bin_dir = os.path.join(work, "bin")
        os.mkdir(bin_dir)
        shutil.copy(STAND_IN, os.path.join(bin_dir, "git.exe"))
        root = os.path.join(work, "root")
        loop = ["@echo off"]
        for number in range(REPOSITORIES):
            git_dir = os.path.join(root, f"repo{number}", ".git")
            os.makedirs(git_dir)
            with open(os.path.join(git_dir, "describe"), "w") as f:
                f.write("v1.2-5-gdf90fe7\n")
            loop += [f"pushd {drive(os.path.dirname(git_dir))}",
                     f"{drive(bin_dir)}\\git.exe describe --tags --long > nul 2>nul", "popd"]
        script = os.path.join(work, "loop.cmd")
        with open(script, "w") as f:
            f.write("\r\n".join(loop) + "\r\n")
        run_env = {**env, "WINEPATH": drive(bin_dir)}
        stamp = median_seconds([WINE, VERSTAMP, drive(root)], run_env)
        calls = median_seconds([WINE, "cmd", "/c", drive(script)], run_env)
        print(f"{REPOSITORIES} repositories under Wine: verstamp.exe {stamp * 1000:.0f} ms, "
              f"cmd loop of the describe calls {calls * 1000:.0f} ms, ratio {stamp / calls:.2f}")
    finally:
        subprocess.run([WINE, "--remove"], env=env)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
