#!/usr/bin/env python3
"""Lists our own identifiers that hold French words, per source folder.

The system's own names (windows, modules, procedures, controls, fields, public variables) stay
French and are listed in scripts/names/system*.txt; every other identifier we declare is ours and
should be English. A word counts as French when the French word list has it (accents dropped)
and the English one does not. Needs Debian's wfrench and wamerican word lists.

  scripts/french_names.py            per-folder shares, then every French name of ours
  scripts/french_names.py --check    exit 1 when a name outside its folder's
                                     scripts/names/allowed_<folder>.txt
                                     holds a French word
"""
import pathlib
import re
import sys
import unicodedata

ROOT = pathlib.Path(__file__).resolve().parent.parent
FRENCH = pathlib.Path("/usr/share/dict/french")
ENGLISH = pathlib.Path("/usr/share/dict/american-english")


def plain(word):
    return "".join(c for c in unicodedata.normalize("NFD", word.lower())
                   if unicodedata.category(c) != "Mn")


def word_set(path):
    if not path.exists():
        sys.exit(f"french_names: {path} is missing (apt-get install wfrench wamerican)")
    return {plain(w) for w in path.read_text(encoding="utf-8", errors="ignore").split()}


def names_files(pattern):
    """The first word of each line of scripts/names/<pattern>; "#" starts a comment line."""
    names = set()
    for path in sorted((ROOT / "scripts" / "names").glob(pattern)):
        names |= {line.split()[0] for line in path.read_text(encoding="utf-8").splitlines()
                  if line.strip() and not line.startswith("#")}
    return names


CODE_NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|u?R"(\w*)\(.*?\)\1"|u?8?"(?:\\.|[^"\\])*"|'
                        r"'(?:\\.|[^'\\])*'|^\s*#\s*include[^\n]*", re.S | re.M)
DECLARED = re.compile(
    r"\b(?:class|struct|enum(?:\s+class)?|namespace|using)\s+([A-Za-z_]\w*)"  # types, namespaces
    r"|\b[A-Za-z_][\w:<>,\s*&]*?[\s*&]([A-Za-z_]\w*)\s*(?:[=;{(\[,)]|:\s*\d)")  # functions, variables


def words(identifier):
    identifier = re.sub(r"^(?:m_|s_|k(?=[A-Z]))", "", identifier)
    parts = re.findall(r"[A-Z]+(?![a-z])|[A-Z]?[a-z]+|\d+", identifier)
    return [p.lower() for p in parts]


def main():
    french = word_set(FRENCH)
    english = word_set(ENGLISH)
    system = names_files("system*.txt")
    # An allowed name holds only in its own folder's list: a local "texte" elsewhere is still caught.
    allowed_in = {}
    keywords = {"return", "const", "else", "new", "delete", "case", "throw", "co_return"}
    # A test named after a system procedure ("EclateRepFicExtSplitsTheTitle") is read without it.
    long_system = sorted((n for n in system if len(n) >= 6), key=len, reverse=True)
    inside = re.compile("|".join(map(re.escape, long_system))) if long_system else None
    found = {}
    sources = [p for top in ("src", "tests", "bench", "tools") for p in (ROOT / top).rglob("*")]
    for path in sorted(sources):
        if path.suffix not in (".h", ".cpp") or "data" in path.relative_to(ROOT).parts:
            continue
        # src/<folder> is reported as <folder>; tests/<folder> as tests/<folder>; bench and tools whole.
        parts = path.relative_to(ROOT).parts
        folder = parts[1] if parts[0] == "src" else parts[0] + ("/" + parts[1] if parts[0] == "tests" else "")
        text = CODE_NOISE.sub(" ", path.read_text(encoding="utf-8"))
        ours = found.setdefault(folder, {})
        for m in DECLARED.finditer(text):
            name = m.group(1) or m.group(2)
            if name in system or name in keywords or name.startswith(("Q", "q")):
                continue
            plain_name = inside.sub("_", name) if inside else name
            hits = [w for w in words(plain_name) if len(w) > 2 and w in french and w not in english]
            ours.setdefault(name, hits)
    failing = []
    for folder, names in found.items():
        flagged = sorted(n for n, hits in names.items() if hits)
        share = 100 * len(flagged) / max(len(names), 1)
        print(f"{folder:20s} {len(flagged):4d} of {len(names):4d} names of ours hold French words ({share:.0f}%)")
        allowed = allowed_in.setdefault(folder, names_files(f"allowed_{folder.replace('/', '_')}.txt"))
        failing += [(folder, n, names[n]) for n in flagged if n not in allowed]
    if "--check" in sys.argv:
        for folder, name, hits in failing:
            print(f"  {folder}: {name} ({', '.join(hits)})")
        sys.exit(1 if failing else 0)
    for folder, name, hits in failing:
        print(f"  {folder}: {name} ({', '.join(hits)})")


if __name__ == "__main__":
    main()
