#!/usr/bin/env python3
"""Measures a run of verstamp on a large generated tree against what it cannot
avoid, and prints the ratios with their targets:

  verstamp (default jobs)  vs  find -type d plus the git calls spread over all
                               cores by xargs -P (the parallel limit)
  verstamp (default jobs)  vs  find -type d plus the git calls one after the
  verstamp -j 1                other (the serial limit)
  verstamp on the tree's plain directories alone  vs  find -type d on them
  peak memory on 200,000 plain directories  vs  on 20,000
  under Wine, when the windows preset is built: verstamp.exe default vs -j 1
  verstamp --dirty  vs  the default run, against what git's own
                        describe --dirty costs over a plain describe
  verstamp --template, one template per repository  vs  the default run,
                        in time and in peak memory
  peak memory of 4 repositories at once whose templates would make far more
  than a file may hold (1 MiB of @VER_STR_LONG_C@ under a 1,023-character
  tag of \u00e9: 400 MB each)  vs  that of the --template run

The tree holds 200 git repositories of 40 commits each (20 of them with a
nested repository inside, as an unregistered submodule), most tagged some
commits back, a few untagged, with plain source-like directories around them
to about 42,600 directories in all. It is generated from a fixed seed, so
every run measures the same tree.

Every time is the median of several rounds after a warm-up round, with the
page cache warm; the commands compared take turns within each round. The script measures; it never fails on a figure, only when it cannot
run.

Usage: bench/stamp_cost.py [--quick] [--directories N] [--keep DIR]
                           [path/to/verstamp]
  --quick          a small tree (2,000 plain directories, 20 repositories),
                   to check the script itself in seconds
  --directories N  plain directories of the tree (default 14,000, which with
                   the repositories' own makes about 42,600)
  --keep DIR       make the trees in DIR and keep them; a later run with the
                   same sizes reuses them
"""

import argparse
import concurrent.futures
import contextlib
import os
import random
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.join(HERE, "..", "build")
WINE = os.path.join(HERE, "..", "tests", "wine", "run.sh")
TIME = "/usr/bin/time"
SEED = 20250320
COMMITS = 40
# A peak resident set hardly varies from run to run; a 200,000-directory walk
# takes seconds.
MEMORY_RUNS = 5


@dataclass(frozen=True)
class Scale:
    plain_directories: int
    repositories: int
    nested: int
    memory_sizes: tuple
    runs: int
    wine_repositories: int


FULL = Scale(plain_directories=14_000, repositories=200, nested=20,
             memory_sizes=(20_000, 200_000), runs=7, wine_repositories=50)
QUICK = Scale(plain_directories=2_000, repositories=20, nested=2,
              memory_sizes=(1_000, 10_000), runs=3, wine_repositories=10)

# Weights of a directory's number of subdirectories (0, 1, 2, ...) by its
# depth below a module's top: wide near the top, mostly leaves further down,
# as in a source tree.
FAN_OUT = [
    [0, 0, 2, 3, 3, 2, 1, 1],
    [3, 3, 3, 2, 2, 1],
    [5, 3, 2, 2, 1],
    [6, 3, 2, 1],
    [7, 2, 1],
    [8, 2],
]
MODULES_PER_AREA = 40
FILES_PER_DIRECTORY = [0, 1, 2, 2, 3, 3, 4, 5, 6]
NAMES = ["src", "include", "lib", "test", "tests", "docs", "core", "util", "io", "net",
         "platform", "internal", "detail", "common", "api", "impl", "base", "tools",
         "examples", "bench", "data", "config", "proto", "ui", "render", "parser", "codec",
         "crypto", "storage", "cache", "sched", "ipc", "driver", "arch", "x86", "arm",
         "posix", "win", "fuzz", "mock"]
FILE_NAMES = ["CMakeLists.txt", "main.cc", "util.cc", "util.h", "types.h", "README.md",
              "config.h", "handler.cc"]

# git reset writes a reflog entry, which needs an identity.
GIT_IDENTITY = {"GIT_AUTHOR_NAME": "Bench", "GIT_AUTHOR_EMAIL": "bench@example.invalid",
                "GIT_COMMITTER_NAME": "Bench", "GIT_COMMITTER_EMAIL": "bench@example.invalid"}
REPOSITORY_FILES = ["CMakeLists.txt", "README.md", "src/main.cc", "src/core/engine.cc",
                    "src/core/engine.h", "src/util/strings.cc", "src/util/strings.h",
                    "include/api.h", "tests/engine_test.cc", "tests/strings_test.cc",
                    "docs/guide.md", "cmake/options.cmake"]


def git_environment():
    """The environment without the variables that point git at a repository,
    which verstamp removes too: the calls measured are the ones it makes."""
    local = subprocess.run(["git", "rev-parse", "--local-env-vars"], capture_output=True,
                           text=True, check=True).stdout.split()
    return {name: value for name, value in os.environ.items() if name not in local}


# --- Making the trees ---------------------------------------------------------

def plan_plain_tree(count):
    """Relative paths of `count` directories, parents first, each with its
    number of files. The plan for fewer directories is the start of the plan
    for more, so every size holds the same shapes."""
    rng = random.Random(SEED)
    plan = []

    def grow(path, depth):
        if len(plan) >= count:
            return
        plan.append((path, rng.choice(FILES_PER_DIRECTORY)))
        if depth < len(FAN_OUT):
            weights = FAN_OUT[depth]
            children = rng.choices(range(len(weights)), weights)[0]
            for name in rng.sample(NAMES, children):
                grow(f"{path}/{name}", depth + 1)

    module = 0
    while len(plan) < count:
        area = f"area{module // MODULES_PER_AREA:03d}"
        if module % MODULES_PER_AREA == 0:
            plan.append((area, 1))
        grow(f"{area}/{rng.choice(NAMES)}{module}", 0)
        module += 1
    return plan


def make_plain_directories(root, entries):
    for path, files in entries:
        directory = os.path.join(root, path)
        os.mkdir(directory)
        for name in FILE_NAMES[:files]:
            open(os.path.join(directory, name), "w").close()


def make_plain_tree(root, plan, pool):
    """Areas first, then their modules in parallel: a module's directories are
    in one task so that parents exist before their children."""
    modules = {}
    areas = []
    for path, files in plan:
        if "/" in path:
            module = "/".join(path.split("/")[:2])
            modules.setdefault(module, []).append((path, files))
        else:
            areas.append((path, files))
    make_plain_directories(root, areas)
    for done in concurrent.futures.as_completed(
            [pool.submit(make_plain_directories, root, entries) for entries in modules.values()]):
        done.result()


@dataclass(frozen=True)
class Repository:
    path: str  # relative to the tree's root
    seed: int
    tag_back: int | None  # commits between the tag and HEAD; None when untagged
    annotated: bool
    packed: bool  # objects in a pack, as after a clone; else loose, as after local commits


def plan_repositories(plain_plan, scale):
    """Pairs of (repository, nested repository or None), placed in module
    directories and up to two levels below them."""
    rng = random.Random(SEED + 1)
    places = [path for path, _ in plain_plan if 1 <= path.count("/") <= 3]
    outer_count = scale.repositories - scale.nested
    untagged = set(rng.sample(range(scale.repositories), scale.repositories // 10))
    packed = set(rng.sample(range(scale.repositories), scale.repositories // 4))

    def repository(number, path):
        tag_back = None if number in untagged else rng.randint(1, COMMITS // 2)
        return Repository(path, SEED + 100 + number, tag_back, rng.random() < 0.3,
                          number in packed)

    jobs = []
    for number, place in enumerate(rng.sample(places, outer_count)):
        outer = repository(number, f"{place}/project{number:03d}")
        nested = None
        if number < scale.nested:
            nested = repository(outer_count + number,
                                f"{outer.path}/third_party/dependency{number:03d}")
        jobs.append((outer, nested))
    return jobs


def fast_import_stream(repository):
    """40 commits, each touching a few files, and the tag: one stream, so one
    git process writes the whole history."""
    rng = random.Random(repository.seed)
    stream = []

    def data(text):
        raw = text.encode()
        stream.append(b"data %d\n%s\n" % (len(raw), raw))

    when = 1_700_000_000 + rng.randint(0, 30_000_000)
    for number in range(1, COMMITS + 1):
        when += rng.randint(600, 86_400)
        stream.append(b"commit refs/heads/main\nmark :%d\n" % number)
        stream.append(b"committer Bench <bench@example.invalid> %d +0000\n" % when)
        data(f"Change {number}\n")
        if number > 1:
            stream.append(b"from :%d\n" % (number - 1))
        touched = REPOSITORY_FILES if number == 1 else rng.sample(REPOSITORY_FILES,
                                                                    rng.randint(1, 3))
        for path in touched:
            stream.append(b"M 100644 inline %s\n" % path.encode())
            data(f"// {path}, change {number}, {rng.getrandbits(64):016x}\n")
    if repository.tag_back is not None:
        tag = f"v1.{rng.randint(0, 9)}.{rng.randint(0, 20)}".encode()
        target = COMMITS - repository.tag_back
        if repository.annotated:
            stream.append(b"tag %s\nfrom :%d\n" % (tag, target))
            stream.append(b"tagger Bench <bench@example.invalid> %d +0000\n" % when)
            data("Release\n")
        else:
            stream.append(b"reset refs/tags/%s\nfrom :%d\n" % (tag, target))
    return b"".join(stream)


def make_repository(root, repository, env):
    directory = os.path.join(root, repository.path)
    os.makedirs(directory)
    subprocess.run(["git", "init", "-q", "-b", "main", directory], env=env, check=True)
    # Below this many objects fast-import hands its pack to unpack-objects,
    # which leaves them loose in the objects/xx fan-out directories.
    unpack_limit = "0" if repository.packed else "100000"
    subprocess.run(["git", "-C", directory, "-c", f"fastimport.unpackLimit={unpack_limit}",
                    "fast-import", "--quiet"], input=fast_import_stream(repository), env=env,
                   check=True)
    subprocess.run(["git", "-C", directory, "reset", "-q", "--hard"], env=env, check=True)


def make_repository_pair(root, outer, nested, env):
    make_repository(root, outer, env)
    if nested:
        make_repository(root, nested, env)


def make_stamp_tree(root, plain_plan, scale, pool, env):
    make_plain_tree(root, plain_plan, pool)
    env = {**env, **GIT_IDENTITY}
    for done in concurrent.futures.as_completed(
            [pool.submit(make_repository_pair, root, outer, nested, env)
             for outer, nested in plan_repositories(plain_plan, scale)]):
        done.result()


def tree(base, name, make):
    """The tree base/name, made by make(root) unless a finished one is there."""
    root = os.path.join(base, name)
    finished = root + ".made"
    if os.path.exists(finished):
        print(f"reusing {root}", flush=True)
        return root
    shutil.rmtree(root, ignore_errors=True)
    os.mkdir(root)
    start = time.perf_counter()
    make(root)
    seconds = time.perf_counter() - start
    directories, repositories = survey(root)
    print(f"made {root}: {directories} directories, {len(repositories)} repositories "
          f"in {seconds:.1f} s", flush=True)
    open(finished, "w").close()
    return root


def survey(root):
    """The directories below root (as find counts them, root included) and the
    repositories among them, relative to root."""
    directories = 0
    repositories = []
    for path, subdirectories, files in os.walk(root):
        directories += 1
        if ".git" in subdirectories or ".git" in files:
            repositories.append(os.path.relpath(path, root))
    return directories, repositories


# --- Measuring ----------------------------------------------------------------

@dataclass(frozen=True)
class Timed:
    """A command to time, and what subprocess.run gets besides."""
    command: list
    check: bool = True
    options: dict = field(default_factory=dict)


def interleaved_medians(timed, runs):
    """The median time of each command over `runs` rounds, after a warm-up
    round (with the page cache warm). The commands take turns within each
    round, so a machine that gets faster or slower during the measurement
    moves them all alike and the ratios between them hold."""
    def run(one):
        subprocess.run(one.command, stdout=subprocess.DEVNULL, check=one.check, **one.options)

    for one in timed:
        run(one)
    times = [[] for _ in timed]
    for _ in range(runs):
        for one, taken in zip(timed, times):
            start = time.perf_counter()
            run(one)
            taken.append(time.perf_counter() - start)
    return [statistics.median(taken) for taken in times]


def peak_memory_kib(command, env=None, runs=MEMORY_RUNS, check=True):
    """The median over `runs` of the largest resident set, from GNU time, or
    None without it. A child started from Python would not do: its count
    starts with the memory of the Python process it was forked from, which
    dwarfs verstamp's."""
    if not os.path.exists(TIME):
        return None
    peaks = []
    with tempfile.NamedTemporaryFile("r") as report:
        for _ in range(runs):
            subprocess.run([TIME, "-v", "-o", report.name, *command], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, env=env, check=check)
            report.seek(0)
            for line in report:
                if "Maximum resident set size" in line:
                    peaks.append(int(line.rsplit(":", 1)[1]))
    return statistics.median(peaks)


def accepts_jobs(command, **kwargs):
    help_text = subprocess.run([*command, "-j", "1", "--help"], capture_output=True, text=True,
                               **kwargs)
    return help_text.returncode == 0 and "--jobs" in help_text.stdout


def git_calls(root, repositories, env):
    """The calls verstamp makes: git describe in each repository, and
    git rev-parse HEAD where describe gives nothing."""
    calls = []
    for repository in repositories:
        calls.append((repository, ["describe", "--tags", "--long"]))
        described = subprocess.run(["git", "describe", "--tags", "--long"], cwd=os.path.join(
            root, repository), env=env, capture_output=True)
        if described.returncode != 0:
            calls.append((repository, ["rev-parse", "HEAD"]))
    return calls


def accepts_option(command, option, **kwargs):
    help_text = subprocess.run([*command, "--help"], capture_output=True, text=True, **kwargs)
    return help_text.returncode == 0 and option in help_text.stdout


def dirty_git_calls(repositories):
    """The one call verstamp --dirty makes in each repository: describe tells
    both the version (or the hash) and whether tracked files differ."""
    return [(repository, ["describe", "--tags", "--long", "--dirty", "--always"])
            for repository in repositories]


TEMPLATE_NAME = "bench_version.txt.in"
TEMPLATE_TEXT = ("version @VER_STR_LONG@ (@VER_MAJOR@.@VER_MINOR@.@VER_PATCH@.@VER_COMMITS@)\n"
                 "built @BUILD_DATE@ from @COMMIT_SHORT@\n")


@contextlib.contextmanager
def template_in_every(root, repositories):
    """One template in every repository while the block runs; the templates
    and what they made are removed after."""
    made = []
    try:
        for repository in repositories:
            template = os.path.join(root, repository, TEMPLATE_NAME)
            with open(template, "w") as f:
                f.write(TEMPLATE_TEXT)
            made += [template, template[:-len(".in")]]
        yield
    finally:
        for path in made:
            if os.path.exists(path):
                os.remove(path)


def measure_templates(verstamp, root, repositories, env, runs):
    """The default run and the same run with one template in every
    repository."""
    with template_in_every(root, repositories):
        return interleaved_medians(
            [Timed([verstamp, root], options={"env": env}),
             Timed([verstamp, "--template", TEMPLATE_NAME, root], options={"env": env})], runs)


def measure_template_memory(verstamp, root, repositories, env):
    """The peak memory of the default run and of the same run with one
    template in every repository."""
    with template_in_every(root, repositories):
        return (peak_memory_kib([verstamp, root], env=env),
                peak_memory_kib([verstamp, "--template", TEMPLATE_NAME, root], env=env))


# A tag of 1,023 characters that a C literal writes in six bytes each, and a
# template of 1 MiB that writes it 65,536 times: 400 MB, were it not bounded.
WORST_TAG = "v" + "\u00e9" * 1022
WORST_TEMPLATE = b"@VER_STR_LONG_C@" * ((1 << 20) // len(b"@VER_STR_LONG_C@"))
WORST_REPOSITORIES = 4


def make_worst_case_tree(root, count, env):
    """`count` repositories of one commit, each tagged WORST_TAG and holding
    WORST_TEMPLATE. The tag is packed: as a loose ref its name would be too
    long for a file name."""
    env = {**env, **GIT_IDENTITY}
    for number in range(count):
        directory = os.path.join(root, f"repo{number}")
        os.makedirs(directory)
        subprocess.run(["git", "init", "-q", "-b", "main", directory], env=env, check=True)
        subprocess.run(["git", "-C", directory, "commit", "-q", "--allow-empty", "-m", "one"],
                       env=env, check=True)
        head = subprocess.run(["git", "-C", directory, "rev-parse", "HEAD"], env=env,
                              capture_output=True, text=True, check=True).stdout.strip()
        with open(os.path.join(directory, ".git", "packed-refs"), "w", encoding="utf-8") as f:
            f.write(f"# pack-refs with: peeled fully-peeled sorted \n{head} refs/tags/{WORST_TAG}\n")
        with open(os.path.join(directory, TEMPLATE_NAME), "wb") as f:
            f.write(WORST_TEMPLATE)


def measure_worst_templates(verstamp, work, env):
    """The peak memory of a run over one repository with the worst case
    template, and of one over WORST_REPOSITORIES of them at once; one run
    each, as a build that does not bound what it makes writes 400 MB for
    each repository."""
    peaks = []
    for count in (1, WORST_REPOSITORIES):
        root = os.path.join(work, f"worst-{count}")
        make_worst_case_tree(root, count, env)
        peaks.append(peak_memory_kib(
            [verstamp, "-j", str(count), "--template", TEMPLATE_NAME, root], env=env, runs=1,
            check=False))
        shutil.rmtree(root)
    return peaks


def git_call_commands(work, root, calls, env, processes, name="git_calls"):
    """The calls one after the other and spread over all cores, each from one
    program that starts nothing else, so that the figures are git's."""
    script = os.path.join(work, f"{name}.sh")
    with open(script, "w") as f:
        f.writelines(shlex.join(["git", "-C", repository, *arguments]) + " 2>/dev/null\n"
                     for repository, arguments in calls)
    serial = Timed(["sh", script], check=False, options={"cwd": root, "env": env})
    # xargs splits its input on blanks; the generated names hold none.
    argument_lines = os.path.join(work, f"{name}.txt")
    with open(argument_lines, "w") as f:
        f.writelines(" ".join(["-C", repository, *arguments]) + "\n"
                     for repository, arguments in calls)
    spread = Timed(["xargs", "-a", argument_lines, "-P", str(processes), "-L", "1", "git"],
                   check=False, options={"cwd": root, "env": env, "stderr": subprocess.DEVNULL})
    return serial, spread


def drive(path):
    return "Z:" + path.replace("/", "\\")


def measure_wine(work, scale):
    """verstamp.exe default and -j 1 on repositories that the stand-in git
    answers from files, or the reason it cannot be measured."""
    verstamp = os.path.join(BUILD, "windows", "verstamp.exe")
    stand_in = os.path.join(BUILD, "windows", "tools", "stand_in_git.exe")
    if not (os.path.exists(verstamp) and os.path.exists(stand_in)):
        return "skipped: build/windows/verstamp.exe or tools/stand_in_git.exe missing " \
               "(cmake --preset windows && cmake --build --preset windows)"
    wine_work = os.path.join(work, "wine")
    os.mkdir(wine_work)
    # Wine's server makes a folder of its own under TMPDIR and leaves it
    # behind when it is stopped; here it goes with the work folder.
    env = {**os.environ, "WINEPREFIX": os.path.join(wine_work, "prefix"), "TMPDIR": wine_work}
    try:
        if subprocess.run([WINE, "--start"], env=env).returncode != 0:
            return "skipped: the Wine prefix could not be started"
        bin_dir = os.path.join(wine_work, "bin")
        os.mkdir(bin_dir)
        shutil.copy(stand_in, os.path.join(bin_dir, "git.exe"))
        env["WINEPATH"] = drive(bin_dir)
        if not accepts_jobs([WINE, verstamp], env=env):
            return "skipped: this verstamp.exe takes no -j"
        root = os.path.join(wine_work, "root")
        for number in range(scale.wine_repositories):
            git_dir = os.path.join(root, f"repo{number}", ".git")
            os.makedirs(git_dir)
            with open(os.path.join(git_dir, "describe"), "w") as f:
                f.write("v1.2-5-gdf90fe7\n")
        return tuple(interleaved_medians(
            [Timed([WINE, verstamp, drive(root)], options={"env": env}),
             Timed([WINE, verstamp, "-j", "1", drive(root)], options={"env": env})],
            scale.runs))
    finally:
        subprocess.run([WINE, "--remove"], env=env)


# --- Report -----------------------------------------------------------------

def seconds_text(seconds):
    return f"{seconds * 1000:.0f} ms" if seconds < 1 else f"{seconds:.2f} s"


def mib_text(kib):
    return f"{kib / 1024:.1f} MiB"


@dataclass
class Row:
    name: str
    target: float
    top: str = ""
    bottom: str = ""
    value: float | None = None
    skipped: str = ""


def print_table(rows):
    print(f"{'ratio':<62} {'measured':<24} {'value':>6}  {'target':<7} result")
    for row in rows:
        if row.value is None:
            print(f"{row.name:<62} {row.skipped}")
            continue
        result = "met" if row.value <= row.target else "not met"
        print(f"{row.name:<62} {row.top + ' / ' + row.bottom:<24} {row.value:6.2f}  "
              f"<= {row.target:<4.2f} {result}")


# --- Run ----------------------------------------------------------------------

def make_trees(base, scale, plain_count, env):
    with concurrent.futures.ProcessPoolExecutor() as pool:
        plain_plan = plan_plain_tree(plain_count)
        stamp_root = tree(base, f"tree-{plain_count}d-{scale.repositories}r",
                          lambda root: make_stamp_tree(root, plain_plan, scale, pool, env))
        plain_root = tree(base, f"plain-{plain_count}d",
                          lambda root: make_plain_tree(root, plain_plan, pool))
        memory_roots = [
            tree(base, f"plain-{size}d",
                 lambda root, size=size: make_plain_tree(root, plan_plain_tree(size), pool))
            for size in scale.memory_sizes]
    return stamp_root, plain_root, memory_roots


def remove_in_parallel(path):
    """Removing many small files here takes longer than making them; the
    modules of each tree go in parallel."""
    with concurrent.futures.ProcessPoolExecutor() as pool:
        removals = [pool.submit(shutil.rmtree, module.path)
                    for tree_root in os.scandir(path) if tree_root.is_dir(follow_symlinks=False)
                    for area in os.scandir(tree_root.path) if area.is_dir(follow_symlinks=False)
                    for module in os.scandir(area.path) if module.is_dir(follow_symlinks=False)]
        for removal in removals:
            removal.result()
    shutil.rmtree(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("verstamp", nargs="?",
                        default=os.path.join(BUILD, "native", "verstamp"))
    parser.add_argument("--quick", action="store_true",
                        help="a small tree, to check the script in seconds")
    parser.add_argument("--directories", type=int, metavar="N",
                        help="plain directories of the tree")
    parser.add_argument("--keep", metavar="DIR", help="make the trees in DIR and keep them")
    arguments = parser.parse_args()

    verstamp = os.path.abspath(arguments.verstamp)
    if not os.access(verstamp, os.X_OK):
        sys.exit(f"no executable at {verstamp}: build first "
                 "(cmake --preset native && cmake --build --preset native)")
    scale = QUICK if arguments.quick else FULL
    runs = scale.runs
    plain_count = arguments.directories or scale.plain_directories
    cores = os.cpu_count()
    # What nproc prints, and what verstamp takes by default: fewer than the
    # machine's under taskset or a cpuset.
    processes = len(os.sched_getaffinity(0))
    env = git_environment()

    work = tempfile.mkdtemp(prefix="verstamp-bench-")
    try:
        base = work
        if arguments.keep:
            os.makedirs(arguments.keep, exist_ok=True)
            base = os.path.abspath(arguments.keep)
        stamp_root, plain_root, memory_roots = make_trees(base, scale, plain_count, env)

        directories, repositories = survey(stamp_root)
        print(f"measuring on {directories} directories, {len(repositories)} repositories, "
              f"median of {runs} runs each", flush=True)
        calls = git_calls(stamp_root, repositories, env)
        has_jobs = accepts_jobs([verstamp])
        git_serial_command, git_spread_command = git_call_commands(work, stamp_root, calls, env,
                                                                   processes)
        default, one_job, find, git_serial, git_spread = interleaved_medians(
            [Timed([verstamp, stamp_root], options={"env": env}),
             Timed([verstamp, "-j", "1", stamp_root] if has_jobs else [verstamp, stamp_root],
                   options={"env": env}),
             Timed(["find", stamp_root, "-type", "d"]),
             git_serial_command, git_spread_command], runs)
        # --dirty against git's own describe --dirty, each against its plain
        # form, in one round: the mark costs what git's check costs, no more.
        dirty = None
        if accepts_option([verstamp], "--dirty"):
            git_dirty_command, _ = git_call_commands(work, stamp_root,
                                                     dirty_git_calls(repositories), env,
                                                     processes, name="git_dirty_calls")
            dirty = interleaved_medians(
                [Timed([verstamp, stamp_root], options={"env": env}),
                 Timed([verstamp, "--dirty", stamp_root], options={"env": env}),
                 git_serial_command, git_dirty_command], runs)
        # One template per repository against the default run: what filling
        # and writing a third file costs, with no extra git call.
        templated = None
        template_memory = None
        worst_memory = None
        if accepts_option([verstamp], "--template"):
            templated = measure_templates(verstamp, stamp_root, repositories, env, runs)
            template_memory = measure_template_memory(verstamp, stamp_root, repositories, env)
            worst_memory = measure_worst_templates(verstamp, work, env)
        walk, find_plain = interleaved_medians(
            [Timed([verstamp, plain_root], options={"env": env}),
             Timed(["find", plain_root, "-type", "d"])], runs)
        memory = [peak_memory_kib([verstamp, root]) for root in memory_roots]
        wine = measure_wine(work, scale)
    finally:
        remove_in_parallel(work)

    print()
    print(f"cores: {cores} (os.cpu_count()), {processes} this run may use; xargs -P {processes}")
    print(f"verstamp, default jobs:          {seconds_text(default)}")
    print(f"verstamp -j 1:                   {seconds_text(one_job)}" + (
        "" if has_jobs else " (the same run: this verstamp takes no -j and stamps one "
                            "repository after another)"))
    print(f"find -type d:                    {seconds_text(find)}")
    print(f"git calls one after the other:   {seconds_text(git_serial)} ({len(repositories)} "
          f"describe, {len(calls) - len(repositories)} rev-parse where describe failed)")
    print(f"{f'git calls via xargs -P {processes}:':<33}{seconds_text(git_spread)}")
    print(f"walk of {plain_count} plain directories: verstamp {seconds_text(walk)}, "
          f"find -type d {seconds_text(find_plain)}")
    for size, kib in zip(scale.memory_sizes, memory):
        if kib is not None:
            print(f"peak memory on {size} plain directories: {mib_text(kib)}")
    if isinstance(wine, tuple):
        print(f"Wine, {scale.wine_repositories} repositories: verstamp.exe default "
              f"{seconds_text(wine[0])}, -j 1 {seconds_text(wine[1])}")
    print()

    serial_limit = find + git_serial
    parallel_limit = find + git_spread
    small, large = scale.memory_sizes
    rows = [
        Row("verstamp (default jobs) / (find + git calls via xargs -P)", 0.35,
            seconds_text(default), seconds_text(parallel_limit), default / parallel_limit),
        Row("verstamp (default jobs) / serial limit (find + git calls)", 0.2,
            seconds_text(default), seconds_text(serial_limit), default / serial_limit),
        Row("verstamp -j 1 / serial limit", 1.05,
            seconds_text(one_job), seconds_text(serial_limit), one_job / serial_limit),
        Row("walk of a tree without repositories / find -type d", 0.4,
            seconds_text(walk), seconds_text(find_plain), walk / find_plain),
    ]
    memory_row = Row(f"peak memory {large // 1000}k / {small // 1000}k directories", 1.10)
    if None in memory:
        memory_row.skipped = f"skipped: needs {TIME} (Debian package time)"
    else:
        memory_row.top, memory_row.bottom = mib_text(memory[1]), mib_text(memory[0])
        memory_row.value = memory[1] / memory[0]
    wine_row = Row(f"Wine, {scale.wine_repositories} repositories: verstamp.exe default / -j 1",
                   0.3)
    if isinstance(wine, tuple):
        wine_row.top, wine_row.bottom = seconds_text(wine[0]), seconds_text(wine[1])
        wine_row.value = wine[0] / wine[1]
    else:
        wine_row.skipped = wine
    dirty_row = Row("verstamp --dirty / default (target: git's describe --dirty)", 0.0)
    if dirty is None:
        dirty_row.skipped = "skipped: this verstamp takes no --dirty"
    else:
        plain_run, dirty_run, plain_git, dirty_git = dirty
        print(f"--dirty: verstamp {seconds_text(dirty_run)} against {seconds_text(plain_run)}; "
              f"git describe --dirty one after the other {seconds_text(dirty_git)} against "
              f"{seconds_text(plain_git)} for the plain calls")
        # What git's own check adds, and 5 % for the noise of two medians.
        dirty_row.target = round(dirty_git / plain_git * 1.05, 2)
        dirty_row.top, dirty_row.bottom = seconds_text(dirty_run), seconds_text(plain_run)
        dirty_row.value = dirty_run / plain_run
    template_row = Row("verstamp --template (one per repository) / default", 1.10)
    if templated is None:
        template_row.skipped = "skipped: this verstamp takes no --template"
    else:
        print(f"--template: verstamp {seconds_text(templated[1])} against "
              f"{seconds_text(templated[0])}")
        template_row.top, template_row.bottom = (seconds_text(templated[1]),
                                                 seconds_text(templated[0]))
        template_row.value = templated[1] / templated[0]
    template_memory_row = Row("peak memory --template (one per repository) / default", 1.10)
    # Each job holds no more than its template and the bounded file it makes,
    # a few MiB, whatever that template would make.
    worst_row = Row(f"peak memory, {WORST_REPOSITORIES} templates of 400 MB / --template row", 10.0)
    if template_memory is None:
        template_memory_row.skipped = worst_row.skipped = \
            "skipped: this verstamp takes no --template"
    elif None in template_memory:
        template_memory_row.skipped = worst_row.skipped = \
            f"skipped: needs {TIME} (Debian package time)"
    else:
        print(f"--template peak memory: {mib_text(template_memory[1])} against "
              f"{mib_text(template_memory[0])}; 1 MiB templates of a 1,023-character tag: "
              f"{mib_text(worst_memory[0])} for one repository, {mib_text(worst_memory[1])} "
              f"for {WORST_REPOSITORIES} at once")
        template_memory_row.top, template_memory_row.bottom = (mib_text(template_memory[1]),
                                                               mib_text(template_memory[0]))
        template_memory_row.value = template_memory[1] / template_memory[0]
        worst_row.top, worst_row.bottom = mib_text(worst_memory[1]), mib_text(template_memory[1])
        worst_row.value = worst_memory[1] / template_memory[1]
    print_table(rows + [memory_row, wine_row, dirty_row, template_row, template_memory_row,
                        worst_row])
    if processes <= 2:
        print(f"note: this run may use {processes} cores; the parallel targets assume many: "
              "the git calls cannot spread, and the default run comes near -j 1")


if __name__ == "__main__":
    main()
