"""A fresh Debian machine inside this one: what a machine that holds only
Debian's required packages and those of one profile of
scripts/dependencies.sh would lack is hidden in a mount namespace of its own,
so that a command run there finds none of it.

From the dpkg database (its status file and each package's file list) it
takes the packages such a machine holds: Debian's essential and required
ones, the profile's, and everything they depend on. Every file and folder
that only the other installed packages hold is covered: a folder by an empty
one, a file by /dev/null (which no search takes for a program).
/usr/local and /opt, empty on a fresh machine, are covered as well. Symbolic
links are left as they are: the file a link of those packages points to is
theirs too, and covered. Documentation (man pages and the like), which no build looks at, is
left too: it would take most of the mounts.

Run as a program it is the namespace's side: given a file that lists the
paths to cover (one a line), it covers them in the mount namespace it runs
in (`unshare -m`) and then runs the command after `--` in its place."""

import ctypes
import glob
import os
import shutil
import sys

DPKG = "/var/lib/dpkg"
DOCUMENTATION = ("/usr/share/man/", "/usr/share/doc/", "/usr/share/doc-base/",
                 "/usr/share/info/", "/usr/share/locale/", "/usr/share/lintian/",
                 "/usr/share/bug/", "/usr/share/menu/")
EMPTY_ON_A_FRESH_MACHINE = ("/usr/local", "/opt")


def _stanzas(status_text):
    """The dpkg status file's stanzas as {field: value} (continuation lines
    joined to their field)."""
    for stanza in status_text.split("\n\n"):
        fields = {}
        field = None
        for line in stanza.splitlines():
            if line.startswith((" ", "\t")) and field:
                fields[field] += " " + line.strip()
            elif ":" in line:
                field, _, value = line.partition(":")
                fields[field] = value.strip()
        if fields.get("Package") and fields.get("Status", "").endswith(" installed"):
            yield fields


def _names(relation_field):
    """Every package name a Depends-like field names, alternatives included,
    without versions or architecture qualifiers."""
    for clause in relation_field.split(","):
        for alternative in clause.split("|"):
            name = alternative.strip().split(" ")[0].split(":")[0]
            if name:
                yield name


def kept_packages(status_text, profile):
    """The installed packages a fresh machine with `profile` installed holds:
    the essential and required ones, the profile's and what they depend on
    (Depends, Pre-Depends; an alternative or a virtual package counts for
    every installed package that fills it)."""
    installed = {fields["Package"]: fields for fields in _stanzas(status_text)}
    providers = {}
    for name, fields in installed.items():
        providers.setdefault(name, set()).add(name)
        for virtual in _names(fields.get("Provides", "")):
            providers.setdefault(virtual, set()).add(name)
    roots = [name for name, fields in installed.items()
             if fields.get("Essential") == "yes" or fields.get("Priority") == "required"]
    kept = set()
    pending = roots + [name for name in profile if name in installed]
    while pending:
        name = pending.pop()
        if name in kept:
            continue
        kept.add(name)
        fields = installed[name]
        for field in ("Depends", "Pre-Depends"):
            for wanted in _names(fields.get(field, "")):
                pending.extend(providers.get(wanted, ()))
    return kept, set(installed)


def _canonical(path, real_folders):
    """The path with its folder's links resolved (/lib/x is /usr/lib/x on a
    merged /usr), the last part kept as it is."""
    folder, name = os.path.split(path)
    real = real_folders.get(folder)
    if real is None:
        real = real_folders[folder] = os.path.realpath(folder)
    return os.path.join(real, name)


def paths_to_cover(profile):
    """The paths that only packages outside the fresh machine hold, each not
    below another one of them, as they lie on this machine."""
    with open(os.path.join(DPKG, "status")) as f:
        kept, installed = kept_packages(f.read(), profile)
    owners = {}
    real_folders = {}
    for listing in glob.glob(os.path.join(DPKG, "info", "*.list")):
        package = os.path.basename(listing)[:-len(".list")].split(":")[0]
        if package not in installed:
            continue
        with open(listing, errors="surrogateescape") as f:
            for path in f.read().splitlines():
                if path.startswith("/") and path != "/.":
                    owners.setdefault(_canonical(path, real_folders), set()).add(package)
    covered = []
    for path in sorted(owners):
        if owners[path] & kept or path.startswith(DOCUMENTATION):
            continue
        if covered and path.startswith(covered[-1] + "/"):
            continue
        if os.path.islink(path) or not os.path.lexists(path):
            continue
        covered.append(path)
    return covered + [path for path in EMPTY_ON_A_FRESH_MACHINE if os.path.isdir(path)]


def _cover(paths, empty_folder):
    libc = ctypes.CDLL(None, use_errno=True)
    ms_rdonly, ms_bind = 1, 4096

    def mount(source, target, kind, flags):
        if libc.mount(source.encode(), target.encode(), kind, flags, None) != 0:
            error = ctypes.get_errno()
            raise OSError(error, f"mounting {source} on {target}: {os.strerror(error)}")

    # One read-only empty folder for all: nothing run there can write into
    # a covered folder and so show up in every other one.
    mount("tmpfs", empty_folder, b"tmpfs", ms_rdonly)
    for path in paths:
        if not os.path.lexists(path):
            continue  # below a folder covered before it, through a link
        mount(empty_folder if os.path.isdir(path) else "/dev/null", path, None, ms_bind)


def main(arguments):
    separator = arguments.index("--")
    paths_file, empty_folder = arguments[:separator]
    command = arguments[separator + 1:]
    # Found before the covering, which may hide this interpreter's own
    # library: nothing after it may import a module.
    program = shutil.which(command[0])
    with open(paths_file) as f:
        _cover(f.read().splitlines(), empty_folder)
    os.execv(program, command)


if __name__ == "__main__":
    main(sys.argv[1:])
