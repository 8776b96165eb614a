#!/usr/bin/env python3
"""Measures what a run costs against what it cannot avoid, and prints ratios:

  walk:  verstamp on a tree without repositories   vs  find -type d on it
  git:   verstamp on a tree of tagged repositories vs  the same git describe
         calls run one after the other by a shell loop, and vs those calls
         plus find on the same tree (the walk goes into .git directories too)

Usage: bench/walk_and_git_cost.py [path/to/verstamp]
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
VERSTAMP = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(HERE, "..", "build", "native", "verstamp"))
RUNS = 7


def median_seconds(command, **kwargs):
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True, **kwargs)  # warm the cache
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True, **kwargs)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def make_plain_tree(root, fan_out=30, depth=3, files=5):
    count = 0

    def fill(path, level):
        nonlocal count
        for f in range(files):
            open(os.path.join(path, f"file{f}.c"), "w").close()
        if level == depth:
            return
        for d in range(fan_out):
            child = os.path.join(path, f"dir{d}")
            os.mkdir(child)
            count += 1
            fill(child, level + 1)

    fill(root, 0)
    return count


def make_repositories(root, count):
    env = dict(os.environ, GIT_AUTHOR_NAME="b", GIT_AUTHOR_EMAIL="b@example.invalid",
               GIT_COMMITTER_NAME="b", GIT_COMMITTER_EMAIL="b@example.invalid")
    repos = []
    for n in range(count):
        repo = os.path.join(root, f"repo{n}")
        os.mkdir(repo)
        for args in (["init", "-q"], ["commit", "-q", "--allow-empty", "-m", "one"],
                     ["tag", "v1.0"], ["commit", "-q", "--allow-empty", "-m", "two"]):
            subprocess.run(["git", *args], cwd=repo, env=env, check=True)
        repos.append(repo)
    return repos


def main():
    if not os.access(VERSTAMP, os.X_OK):
        sys.exit(f"no executable at {VERSTAMP}: build first")
    work = tempfile.mkdtemp(prefix="verstamp-bench-")
    try:
        plain = os.path.join(work, "plain")
        os.mkdir(plain)
        directories = make_plain_tree(plain)
        walk = median_seconds([VERSTAMP, plain])
        find = median_seconds(["find", plain, "-type", "d"])
        print(f"walk: {directories} directories: verstamp {walk * 1000:.1f} ms, "
              f"find {find * 1000:.1f} ms, ratio {walk / find:.2f}")

        repos_root = os.path.join(work, "repos")
        os.mkdir(repos_root)
        repos = make_repositories(repos_root, 50)
        stamp = median_seconds([VERSTAMP, repos_root])
        loop = "; ".join(f"git -C '{repo}' describe --tags --long" for repo in repos)
        git_only = median_seconds(["sh", "-c", loop])
        find_repos = median_seconds(["find", repos_root, "-type", "d"])
        print(f"git: {len(repos)} repositories: verstamp {stamp * 1000:.1f} ms, "
              f"git describe alone {git_only * 1000:.1f} ms, ratio {stamp / git_only:.2f}; "
              f"with find {(git_only + find_repos) * 1000:.1f} ms, "
              f"ratio {stamp / (git_only + find_repos):.2f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
